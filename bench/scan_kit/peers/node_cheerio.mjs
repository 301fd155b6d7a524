#!/usr/bin/env node
// Peer: the scan as a Node.js user writes it with undici + cheerio.
// A fresh ProxyAgent (or Agent) per page, closed after the page, so every page
// costs a new connection and TLS handshake; proxy from HTTPS_PROXY, CA bundle
// from SSL_CERT_FILE.  cheerio.load parses with parse5 (a WHATWG parser).
// Needs `npm ci` in bench/scan_kit (package.json / package-lock.json).
import { readFileSync } from 'node:fs';
import { Agent, ProxyAgent, fetch } from 'undici';
import * as cheerio from 'cheerio';

const SELECTOR = 'div:nth-child(1)>div:nth-child(1)>h3:nth-child(3)>div:nth-child(1)' +
  '>strong:nth-child(1)>a:nth-child(1)';
const ca = process.env.SSL_CERT_FILE ? readFileSync(process.env.SSL_CERT_FILE) : undefined;
const proxy = process.env.HTTPS_PROXY || process.env.https_proxy;

for (let n = 2000; n <= 2955; n++) {
  const url = `https://github.com/QORB/Ember-net/issues/${n}`;
  const dispatcher = proxy
    ? new ProxyAgent({ uri: proxy, requestTls: { ca } })
    : new Agent({ connect: { ca } });
  const res = await fetch(url, { dispatcher });
  const html = await res.text();
  await dispatcher.close();
  const $ = cheerio.load(html);
  if ($(SELECTOR).toArray().some((a) => $(a).html() === 'ZEVO')) console.log(url);
}
console.log('Done!');
