#!/usr/bin/python3
"""Deterministic generator of issue pages for the scan benchmark.

    issue_pages.py OUTDIR [--count 956] [--first 2000] [--seed 1] [--median-kb 250]
    issue_pages.py --one FILE            # one ~300 KB page for parser micro-benchmarks

Each page imitates the issue page of a large code-hosting site: a doctype, a
big head (meta/link tags, external and inline scripts, JSON in script tags,
style), a site header with menus and inline SVG icons, <template> and
<noscript> blocks, forms and buttons, a timeline of 1-40 comments and events,
a sidebar and a footer, topped up with an embedded JSON payload to a target
size (150-400 KB, median --median-kb).  Every comment header puts its author
link where the benchmark's selector looks:

    div:nth-child(1)>div:nth-child(1)>h3:nth-child(3)>div:nth-child(1)
        >strong:nth-child(1)>a:nth-child(1)

About 1 page in 60 has the watched name as some comment's author (a few of
them spelt with character references, which still match); about 1 in 8 has a
near miss (other case, spaces, no-break space, wrapped or split text, or the
exact name at a position one step off the selector).  OUTDIR/expected.txt
lists the addresses of the matching pages, then "Done!": the exact output a
correct scanner prints.  Page n depends only on (seed, n), never on --count.
"""
import argparse
import json
import os
import random
import sys

ADDRESS = "https://github.com/QORB/Ember-net/issues/%d"
REPO = "/QORB/Ember-net"
NAME = "ZEVO"

# Inner HTML of the author link (as written in the source) that does match:
MATCH_TEXTS = ["ZEVO"] * 8 + ["&#90;EVO", "ZE&#x56;O"]
# Near misses at the selected position: their inner HTML is not "ZEVO".
NEAR_TEXTS = ["zevo", "Zevo", "ZEVO ", " ZEVO", "\n            ZEVO\n", "ZEVO&nbsp;",
              "<span>ZEVO</span>", "<bdi>ZEVO</bdi>", "ZE<!-- -->VO", "ZEVO1",
              "ZEV0", "ZEVO-ci", "@ZEVO"]
# Near misses of structure: exact text, but one step off the selector.
NEAR_LAYOUTS = ["h3-second", "a-second", "span-between", "strong-second"]

WORDS = """the a to of and in is it that for on with this as be not but when we
you if can are from or have at by an was which build error test crash fix
release version config thread socket buffer parser handler request response
timeout retry cache index queue worker pool session token header body stream
value field type struct class method function module package library binary
compiler linker flag option default path file directory stack trace log output
input memory leak pointer null overflow race lock mutex signal process kernel
driver network proxy certificate handshake latency throughput benchmark
regression commit branch merge patch review upstream downstream platform
linux windows macos arm x86 debug release mode warning deprecated api endpoint
schema migration database query transaction rollback snapshot replica cluster
node shard backup restore upgrade install script docker image container
""".split()
TAGS = ["bug", "enhancement", "question", "documentation", "good first issue",
        "help wanted", "needs-triage", "regression", "performance", "wontfix",
        "duplicate", "area/network", "area/parser", "platform/linux", "P1", "P2"]
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def icon_table():
    """Fixed inline SVG icons: name -> markup (same for every page)."""
    rng = random.Random("icons")
    names = ["kebab", "smiley", "check", "x", "issue-opened", "issue-closed",
             "tag", "gear", "bell", "repo", "code", "git-pull", "play", "book",
             "shield", "graph", "search", "triangle-down", "copy", "link",
             "pencil", "cross-ref", "eye", "star", "fork", "mark", "lock"]
    table = {}
    for name in names:
        d = " ".join("%s%.2f %.2f" % (rng.choice("MLCQAZlcm"), rng.uniform(0, 16),
                                      rng.uniform(0, 16))
                     for _ in range(rng.randint(8, 40)))
        table[name] = ('<svg aria-hidden="true" height="16" viewBox="0 0 16 16" '
                       'version="1.1" width="16" data-view-component="true" '
                       'class="icon icon-%s"><path fill-rule="evenodd" d="%s">'
                       '</path></svg>' % (name, d))
    return table


ICONS = icon_table()


class Gen:
    """Generator for one page; all randomness comes from self.r."""

    def __init__(self, seed, number):
        self.r = random.Random("%s:%d" % (seed, number))
        self.n = number

    # ---- small pieces -------------------------------------------------
    def hexid(self, k=20):
        return "%0*x" % (k, self.r.getrandbits(4 * k))

    def token(self, k=43):
        abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
        return "".join(self.r.choice(abc) for _ in range(k))

    def user(self):
        r = self.r
        syl = ["ka", "to", "mi", "ren", "dor", "vel", "an", "sto", "lin", "qu",
               "bra", "ek", "jo", "sa", "nik", "ha", "or", "fel", "tr", "ix"]
        while True:
            s = "".join(r.choice(syl) for _ in range(r.randint(2, 4)))
            if r.random() < 0.3:
                s += str(r.randint(1, 999))
            if r.random() < 0.2:
                s = s[:3] + "-" + s[3:]
            if r.random() < 0.15:
                s = s.capitalize()
            if "zevo" not in s.lower():
                return s

    def date(self):
        r = self.r
        y, m, d = r.randint(2018, 2024), r.randint(1, 12), r.randint(1, 28)
        iso = "%d-%02d-%02dT%02d:%02d:%02dZ" % (y, m, d, r.randint(0, 23),
                                                r.randint(0, 59), r.randint(0, 59))
        return ('<relative-time datetime="%s" class="no-wrap">%s %d, %d'
                '</relative-time>' % (iso, MONTHS[m - 1], d, y))

    def icon(self, name=None):
        return ICONS[name or self.r.choice(list(ICONS))]

    def words(self, k):
        return " ".join(self.r.choice(WORDS) for _ in range(k))

    def sentence(self):
        """Prose with inline markup and character references."""
        r, out = self.r, []
        for _ in range(r.randint(6, 22)):
            x = r.random()
            w = r.choice(WORDS)
            if x < 0.04:
                out.append("<code>%s_%s()</code>" % (w, r.choice(WORDS)))
            elif x < 0.06:
                out.append("<strong>%s</strong>" % w)
            elif x < 0.08:
                out.append("<em>%s</em>" % w)
            elif x < 0.10:
                out.append("&amp; %s" % w)
            elif x < 0.11:
                out.append("a &lt; b &amp;&amp; c &gt; d")
            elif x < 0.13:
                out.append("don&#39;t")
            elif x < 0.14:
                out.append("&quot;%s&quot;" % w)
            elif x < 0.15:
                k = r.randint(2000, 2955)
                out.append('<a class="issue-link js-issue-link" data-error-text="Failed to '
                           'load title" data-id="%d" data-permission-text="Title is private" '
                           'data-url="https://github.com%s/issues/%d" data-hovercard-type="issue" '
                           'data-hovercard-url="%s/issues/%d/hovercard" '
                           'href="https://github.com%s/issues/%d">#%d</a>'
                           % (r.getrandbits(30), REPO, k, REPO, k, REPO, k, k))
            elif x < 0.16:
                u = self.user()
                out.append('<a class="user-mention notranslate" data-hovercard-type="user" '
                           'data-hovercard-url="/users/%s/hovercard" href="/%s">@%s</a>'
                           % (u, u, u))
            else:
                out.append(w)
        s = " ".join(out)
        return s[0].upper() + s[1:] + r.choice([".", ".", ".", "?", "!", ":"])

    # ---- comment bodies (markdown rendered to HTML) ------------------------
    def code_block(self):
        r = self.r
        lines = []
        for _ in range(r.randint(3, 30)):
            a, b = r.choice(WORDS), r.choice(WORDS)
            lines.append(r.choice([
                '<span class="pl-k">if</span> (%s &lt; %s &amp;&amp; !%s) {' % (a, b, a),
                '  <span class="pl-en">%s_%s</span>(<span class="pl-s">&quot;%s&quot;</span>);'
                % (a, b, self.words(2)),
                '<span class="pl-c">// %s</span>' % self.words(r.randint(2, 9)),
                '  <span class="pl-k">return</span> %s-&gt;%s;' % (a, b),
                '}', '%s = %s &gt;&gt; 2;' % (a, b),
                '<span class="pl-k">#include</span> <span class="pl-s">&lt;%s.h&gt;</span>' % a]))
        lang = r.choice(["cpp", "python", "shell", "json", "js"])
        return ('<div class="highlight highlight-source-%s notranslate position-relative '
                'overflow-auto" dir="auto"><pre>%s</pre><div class="clipboard-container '
                'position-absolute right-0 top-0"><clipboard-copy aria-label="Copy" '
                'class="ClipboardButton btn js-clipboard-copy m-2 p-0" data-copy-feedback="Copied!" '
                'data-tooltip-direction="w" value="%s" tabindex="0" role="button">%s%s'
                '</clipboard-copy></div></div>'
                % (lang, "\n".join(lines), self.words(5), self.icon("copy"), self.icon("check")))

    def body_block(self):
        r, x = self.r, self.r.random()
        if x < 0.45:
            return '<p dir="auto">%s</p>' % " ".join(self.sentence() for _ in range(r.randint(1, 5)))
        if x < 0.60:
            return self.code_block()
        if x < 0.68:
            log = "\n".join("[%02d:%02d:%02d] %s &lt;%s&gt; %s" % (
                r.randint(0, 23), r.randint(0, 59), r.randint(0, 59),
                r.choice(["INFO", "WARN", "ERROR", "DEBUG"]), r.choice(WORDS), self.words(8))
                for _ in range(r.randint(5, 60)))
            return ('<details><summary>%s</summary>\n<pre><code>%s\n</code></pre>\n</details>'
                    % (r.choice(["Logs", "Full output", "Stack trace", "Details"]), log))
        if x < 0.76:
            cols = r.randint(2, 5)
            head = "".join("<th>%s</th>" % r.choice(WORDS) for _ in range(cols))
            rows = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % self.words(r.randint(1, 3))
                                                    for _ in range(cols))
                           for _ in range(r.randint(2, 10)))
            return ('<markdown-accessiblity-table><table role="table"><thead><tr>%s</tr></thead>'
                    '<tbody>%s</tbody></table></markdown-accessiblity-table>' % (head, rows))
        if x < 0.84:
            return '<blockquote>\n<p dir="auto">%s</p>\n</blockquote>' % self.sentence()
        if x < 0.92:
            cls, tick = r.choice([("", ""), (' class="contains-task-list"', "task")])
            items = []
            for _ in range(r.randint(2, 7)):
                box = ('<input type="checkbox" id="" disabled="" class="task-list-item-checkbox"%s> '
                       % r.choice(["", ' checked=""'])) if tick else ""
                items.append('<li%s>%s%s</li>' % (' class="task-list-item"' if tick else "",
                                                  box, self.sentence()))
            return '<ul dir="auto"%s>\n%s\n</ul>' % (cls, "\n".join(items))
        h = self.hexid(32)
        return ('<p dir="auto"><a target="_blank" rel="noopener noreferrer" '
                'href="https://user-images.example-cdn.net/%d/%s.png"><img '
                'src="https://user-images.example-cdn.net/%d/%s.png" alt="image" '
                'style="max-width: 100%%;"></a></p>' % (self.n, h, self.n, h))

    def body(self, size):
        out, total = ['<p dir="auto">%s</p>' % self.sentence()], 0
        while total < size:
            b = self.body_block()
            out.append(b)
            total += len(b)
        return "\n".join(out)

    # ---- timeline ----------------------------------------------------
    def comment(self, author, inner, layout, body_size, opener):
        """One timeline comment; `inner` is the author link's inner HTML."""
        r = self.r
        cid = r.getrandbits(31)
        link = ('<a class="author Link--primary text-bold css-overflow-wrap-anywhere" '
                'show_full_name="false" data-hovercard-type="user" '
                'data-hovercard-url="/users/%s/hovercard" href="/%s">%s</a>' % (author, author, inner))
        if layout == "a-second":        # an avatar precedes the link inside <strong>
            link = '<img class="avatar avatar-small" src="/%s.png" alt="">%s' % (author, link)
        elif layout == "span-between":  # strong > span > a: not a child step
            link = '<span class="css-truncate-target">%s</span>' % link
        strong = '<strong class="css-truncate">\n              %s\n            </strong>' % link
        if layout == "strong-second":   # a badge precedes <strong>
            strong = '<span class="Label Label--secondary">bot</span>' + strong
        x = ('<div class="timeline-comment-actions flex-justify-end">\n'
             '<details class="details-overlay details-reset position-relative d-inline-block">\n'
             '<summary class="timeline-comment-action Link--secondary btn-link" aria-haspopup="menu" '
             'role="button" aria-label="Show options">%s</summary>\n'
             '<details-menu class="dropdown-menu dropdown-menu-sw show-more-popover color-fg-default" '
             'style="width:185px" role="menu">\n'
             '<clipboard-copy role="menuitem" class="dropdown-item btn-link" '
             'for="issuecomment-%d-permalink">Copy link</clipboard-copy>\n'
             '<button type="button" class="dropdown-item btn-link js-comment-quote-reply" '
             'role="menuitem">Quote reply</button>\n'
             '<a class="dropdown-item btn-link" role="menuitem" href="/contact/report-content?'
             'content_url=%%2FQORB%%2FEmber-net%%2Fissues%%2F%d&amp;report=%s">Report content</a>\n'
             '</details-menu>\n</details>\n</div>' % (self.icon("kebab"), cid, self.n, author))
        y = ('<div class="d-none d-sm-flex">\n<span aria-label="This user is the %s of this '
             'issue." class="tooltipped tooltipped-n"><span class="Label ml-1">%s</span></span>\n'
             '</div>' % (("author", "Author") if opener else ("member", r.choice(
                 ["Member", "Contributor", "Collaborator"]))))
        if layout == "h3-second":       # no badge block: h3 is the 2nd element child
            y = "<!-- no badge -->"
        reactions = "".join(
            '<button name="input[content]" value="%s react" type="submit" class="social-reaction-'
            'summary-item btn-link d-flex no-underline color-fg-muted flex-items-baseline mr-2" '
            'aria-pressed="false"><g-emoji class="social-button-emoji" alias="%s">%s</g-emoji> '
            '<span class="js-discussion-reaction-group-count">%d</span></button>'
            % (e.upper(), e, ch, r.randint(1, 40))
            for e, ch in r.sample([("+1", "\U0001F44D"), ("heart", "\u2764\ufe0f"),
                                   ("eyes", "\U0001F440"), ("rocket", "\U0001F680"),
                                   ("tada", "\U0001F389")], r.randint(0, 3)))
        return f'''
<div class="js-timeline-item js-timeline-progressive-focus-container" data-gid="IC_{self.token(16)}">
<div class="TimelineItem js-comment-container" data-gid="IC_{self.token(16)}" data-url="/_render_node/IC_{self.token(16)}/timeline/issue_comment">
  <div class="avatar-parent-child TimelineItem-avatar d-none d-md-block">
    <a class="d-inline-block" data-hovercard-type="user" data-hovercard-url="/users/{author}/hovercard" href="/{author}"><img class="avatar rounded-2 avatar-user" src="https://avatars.example-cdn.net/u/{r.getrandbits(24)}?s=80&amp;v=4" width="40" height="40" alt="@{author}"></a>
  </div>
  <div class="timeline-comment-group js-minimizable-comment-group js-targetable-element TimelineItem-body my-0" id="issuecomment-{cid}">
    <div class="ml-n3 timeline-comment unminimized-comment comment previewable-edit js-task-list-container js-comment timeline-comment--caret" data-body-version="{self.hexid(64)}">
      <div class="timeline-comment-header clearfix d-flex" data-morpheus-enabled="false">
        {x}
        {y}
        <h3 class="f5 text-normal" style="flex: 1 1 auto">
          <div class="d-flex">
            {strong}
            <span class="color-fg-muted">
              commented
              <a href="#issuecomment-{cid}" id="issuecomment-{cid}-permalink" class="Link--secondary js-timestamp">{self.date()}</a>
            </span>
          </div>
        </h3>
      </div>
      <div class="edit-comment-hide">
        <task-lists disabled sortable>
          <table class="d-block user-select-contain" data-paste-markdown-skip>
            <tbody class="d-block">
              <tr class="d-block">
                <td class="d-block comment-body markdown-body js-comment-body">
{self.body(body_size)}
                </td>
              </tr>
            </tbody>
          </table>
        </task-lists>
      </div>
      <div class="d-flex">
        <div class="comment-reactions js-reactions-container js-socket-channel js-updatable-content" data-channel="{self.token(60)}">
          <form class="js-pick-reaction" action="{REPO}/reactions" accept-charset="UTF-8" method="post">
            <input type="hidden" name="authenticity_token" value="{self.token(86)}" autocomplete="off">
            <input type="hidden" name="input[subjectId]" value="IC_{self.token(16)}" autocomplete="off">
            <div class="js-comment-reactions-options d-flex flex-items-center flex-row flex-wrap">{reactions}</div>
            <button type="button" class="btn-link color-fg-muted" aria-label="Add reaction" disabled>{self.icon("smiley")}</button>
          </form>
        </div>
      </div>
    </div>
  </div>
</div>
</div>'''

    def event(self):
        """A small timeline event (label, reference, close ...)."""
        r, u = self.r, self.user()
        what = r.choice([
            'added the <a href="%s/labels/%s" class="IssueLabel hx-label" style="--label-r:%d;'
            '--label-g:%d;--label-b:%d;">%s</a> label' % (REPO, r.choice(TAGS), r.randint(0, 255),
                                                         r.randint(0, 255), r.randint(0, 255),
                                                         r.choice(TAGS)),
            'mentioned this issue in <a href="%s/pull/%d">#%d</a>' % (REPO, r.randint(1, 9999),
                                                                     r.randint(1, 9999)),
            'closed this as <a href="#">completed</a> in <code>%s</code>' % self.hexid(7),
            'self-assigned this', 'reopened this']
        )
        return (f'\n<div class="js-timeline-item js-timeline-progressive-focus-container" '
                f'data-gid="EV_{self.token(16)}">\n<div class="TimelineItem TimelineItem--condensed">'
                f'<div class="TimelineItem-badge">{self.icon()}</div>\n<div class="TimelineItem-body">'
                f'<a class="d-inline-block" href="/{u}"><img class="avatar avatar-user" '
                f'src="https://avatars.example-cdn.net/u/{r.getrandbits(24)}?s=40&amp;v=4" width="20" '
                f'height="20" alt="@{u}"></a> <a class="author Link--primary text-bold" href="/{u}">'
                f'{u}</a> {what} <a href="#event-{r.getrandbits(32)}" class="Link--secondary">'
                f'{self.date()}</a></div>\n</div>\n</div>')

    # ---- page chrome -------------------------------------------------
    def head(self, title):
        r, parts = self.r, ['<meta charset="utf-8">']
        for h in ["assets.example-cdn.net", "avatars.example-cdn.net", "user-images.example-cdn.net"]:
            parts.append('<link rel="dns-prefetch" href="https://%s">' % h)
            parts.append('<link rel="preconnect" href="https://%s" crossorigin>' % h)
        for _ in range(r.randint(8, 16)):
            parts.append('<link crossorigin="anonymous" media="all" rel="stylesheet" '
                         'href="https://assets.example-cdn.net/assets/%s-%s.css">'
                         % (r.choice(WORDS), self.hexid(12)))
        env = {"locale": "en", "featureFlags": [self.words(1) + "_" + self.words(1)
                                                for _ in range(r.randint(60, 160))]}
        parts.append('<script type="application/json" id="client-env">%s</script>' % json.dumps(env))
        for _ in range(r.randint(30, 70)):
            parts.append('<script crossorigin="anonymous" defer="defer" type="application/javascript" '
                         'src="https://assets.example-cdn.net/assets/vendors-node_modules_%s_%s_%s-%s.js">'
                         '</script>' % (r.choice(WORDS), r.choice(WORDS), r.choice(WORDS), self.hexid(12)))
        parts.append('<script>\n  window.__loadStart = performance.now();\n  if (document.cookie.'
                     'indexOf("tz=") < 0 && window.Intl) { document.cookie = "tz=" + '
                     'encodeURIComponent(Intl.DateTimeFormat().resolvedOptions().timeZone); }\n'
                     '  function esc(s) { return s.replace(/</g, "&lt;").replace(/>/g, "&gt;"); }\n'
                     '  var tpl = "<div class=\\"flash\\">" + esc(msg) + "<\\/div>";\n</script>')
        parts.append('<title>%s · Issue #%d · QORB/Ember-net</title>' % (title, self.n))
        for k, v in [("route-pattern", "/:user_id/:repository/issues/:id"), ("request-id", self.token(30)),
                     ("html-safe-nonce", self.hexid(64)), ("visitor-payload", self.token(300)),
                     ("visitor-hmac", self.hexid(64)), ("hovercard-subject-tag", "issue:%d" % r.getrandbits(30)),
                     ("viewport", "width=device-width"), ("description", title),
                     ("theme-color", "#1e2327"), ("color-scheme", "light dark")] + \
                    [("%s-%s" % (r.choice(WORDS), r.choice(WORDS)), self.token(r.randint(8, 90)))
                     for _ in range(r.randint(15, 35))]:
            parts.append('<meta name="%s" content="%s">' % (k, v))
        for k in ["og:image", "og:image:alt", "og:site_name", "og:type", "og:title", "og:url",
                  "og:description", "twitter:card", "twitter:title", "twitter:description"]:
            parts.append('<meta property="%s" content="%s">' % (k, self.words(r.randint(2, 14))))
        css = "\n".join(".%s-%s{%s:%dpx;color:var(--c-%s)}" % (r.choice(WORDS), r.choice(WORDS),
                                                               r.choice(["margin", "padding", "width"]),
                                                               r.randint(0, 64), r.choice(WORDS))
                        for _ in range(r.randint(40, 120)))
        parts.append('<style>\n%s\n</style>' % css)
        parts.append('<link rel="icon" class="js-site-favicon" type="image/svg+xml" '
                     'href="https://assets.example-cdn.net/favicons/favicon.svg">')
        return "\n  ".join(parts)

    def menu(self):
        """Site header: nested lists of menu entries with icons."""
        r, groups = self.r, []
        for g in ["Product", "Solutions", "Resources", "Open Source", "Pricing"]:
            items = "".join(
                '<li><a class="HeaderMenu-dropdown-link lh-condensed d-block no-underline position-relative '
                'py-2 Link--secondary d-flex flex-items-center" href="/%s/%s">%s<div><div class="h4">%s</div>'
                '<p class="f6 mb-0">%s</p></div></a></li>' % (g.lower(), w, self.icon(), w.title(),
                                                              self.words(r.randint(4, 10)))
                for w in (r.choice(WORDS) for _ in range(r.randint(4, 9))))
            groups.append('<li class="HeaderMenu-item position-relative flex-wrap flex-justify-between '
                          'flex-items-center d-block d-lg-flex flex-lg-nowrap flex-lg-items-center js-'
                          'details-container"><button type="button" class="HeaderMenu-link border-0 '
                          'width-full width-lg-auto px-0 px-lg-2 py-3 py-lg-2 no-wrap d-flex flex-items-'
                          'center flex-justify-between js-details-target" aria-expanded="false">%s%s'
                          '</button><div class="HeaderMenu-dropdown dropdown-menu rounded m-0 p-0 py-2 '
                          'py-lg-4 position-relative position-lg-absolute left-0 left-lg-n3 d-lg-flex '
                          'dropdown-menu-wide"><ul class="list-style-none f5">%s</ul></div></li>'
                          % (g, self.icon("triangle-down"), items))
        return ('<header class="HeaderMktg header-logged-out js-details-container js-header Details '
                'f4 py-3" role="banner">\n<div class="container-xl d-flex flex-column flex-lg-row '
                'flex-items-center p-responsive height-full position-relative z-1">\n<a class="mr-lg-3 '
                'color-fg-inherit flex-order-2" href="/" aria-label="Homepage">%s</a>\n<nav class="mt-0 '
                'px-3 px-lg-0 mb-3 mb-lg-0" aria-label="Global"><ul class="d-lg-flex list-style-none">'
                '%s</ul></nav>\n<div class="d-lg-flex flex-items-center mb-3 mb-lg-0 text-center '
                'text-lg-left ml-3">\n<form class="js-site-search-form" role="search" aria-label="Site" '
                'data-scope-type="Repository" action="%s/search" accept-charset="UTF-8" method="get">'
                '<label class="form-control header-search-wrapper input-sm p-0 js-chromeless-input-'
                'container flex-items-center flex-justify-center"><input type="text" class="form-control '
                'js-site-search-focus header-search-input jump-to-field" data-hotkey="s,/" name="q" '
                'placeholder="Search or jump to..." autocomplete="off" spellcheck="false">%s</label>'
                '<input type="hidden" name="type" value="issues"><button type="submit" class="btn '
                'btn-sm">%s</button></form>\n<a href="/login?return_to=%s" class="HeaderMenu-link '
                'flex-shrink-0 no-underline mr-3">Sign in</a> <a href="/signup" class="HeaderMenu-link '
                'flex-shrink-0 d-inline-block no-underline border rounded px-2 py-1">Sign up</a>\n'
                '</div>\n</div>\n</header>' % (self.icon("mark"), "".join(groups), REPO,
                                               self.icon("search"), self.icon("search"),
                                               "https%3A%2F%2Fgithub.com%2FQORB%2FEmber-net%2Fissues"))

    def templates(self):
        """<template> and <noscript> blocks found on every page."""
        return (
            '<template id="site-details-dialog"><details class="details-reset details-overlay '
            'details-overlay-dark lh-default color-fg-default" open><summary role="button" '
            'aria-label="Close dialog"></summary><details-dialog class="Box Box--overlay d-flex '
            'flex-column anim-fade-in fast"><button class="Box-btn-icon m-0 btn-icon position-absolute '
            'right-0 top-0" type="button" aria-label="Close dialog" data-close-dialog>%s</button>'
            '<div class="spinner my-6 js-details-dialog-spinner"></div></details-dialog></details>'
            '</template>\n'
            '<template id="comment-header-template"><div class="timeline-comment-header clearfix d-flex">'
            '<div class="timeline-comment-actions"></div><div class="d-none d-sm-flex"></div>'
            '<h3 class="f5 text-normal"><div class="d-flex"><strong class="css-truncate"><a class="author '
            'Link--primary text-bold" href="/{{ login }}">{{ login }}</a></strong> commented '
            '<relative-time datetime="{{ created }}"></relative-time></div></h3></div></template>\n'
            '<template class="js-flash-template"><div class="flash flash-full {{ className }}"><div '
            'class="px-2"><button class="flash-close js-flash-close" type="button" aria-label="Dismiss '
            'this message">%s</button><div aria-atomic="true" role="alert" class="js-flash-alert"><div>'
            '{{ message }}</div></div></div></div></template>\n'
            '<template id="snippet-clipboard-copy-button"><div class="clipboard-container position-'
            'absolute right-0 top-0"><clipboard-copy aria-label="Copy" class="ClipboardButton btn '
            'js-clipboard-copy m-2 p-0" data-copy-feedback="Copied!" data-tooltip-direction="w">%s%s'
            '</clipboard-copy></div></template>\n'
            '<noscript><div class="flash flash-warn flash-full">This page works best with JavaScript '
            'enabled: <a href="/settings">reload</a> &amp; try again.</div></noscript>\n'
            % (self.icon("x"), self.icon("x"), self.icon("copy"), self.icon("check")))

    def sidebar(self, users, labels):
        r = self.r
        lab = "".join('<a href="%s/labels/%s" class="IssueLabel hx-label d-inline-block v-align-middle" '
                      'style="--label-r:%d;--label-g:%d;--label-b:%d;" data-name="%s">%s</a> '
                      % (REPO, t.replace(" ", "+"), r.randint(0, 255), r.randint(0, 255),
                         r.randint(0, 255), t, t) for t in labels)
        avatars = "".join('<a class="participant-avatar" data-hovercard-type="user" href="/%s">'
                          '<img class="avatar circle" src="https://avatars.example-cdn.net/u/%d?s=52&amp;v=4" '
                          'width="26" height="26" alt="@%s"></a>' % (u, r.getrandbits(24), u)
                          for u in users)
        item = ('<div class="discussion-sidebar-item js-discussion-sidebar-item">\n<form class="js-issue-'
                'sidebar-form" aria-label="%s" action="%s/issues/%d/%s" accept-charset="UTF-8" '
                'method="post"><input type="hidden" name="_method" value="put" autocomplete="off">'
                '<input type="hidden" name="authenticity_token" value="%s" autocomplete="off">\n'
                '<details class="details-reset details-overlay select-menu hx-rsm"><summary class="text-'
                'bold discussion-sidebar-heading discussion-sidebar-toggle" aria-haspopup="menu" '
                'data-hotkey="%s" role="button">%s%s</summary></details>\n<span class="css-truncate '
                'sidebar-%s">%s</span></form>\n</div>')
        return "\n".join([
            item % ("Assignees", REPO, self.n, "assignees", self.token(86), "a", self.icon("gear"),
                    "Assignees", "assignee", r.choice(["No one assigned", users[0]])),
            item % ("Labels", REPO, self.n, "labels", self.token(86), "l", self.icon("gear"), "Labels",
                    "labels", lab or "None yet"),
            item % ("Projects", REPO, self.n, "projects", self.token(86), "p", self.icon("gear"),
                    "Projects", "projects", "None yet"),
            '<div class="discussion-sidebar-item"><div class="participation"><div class="discussion-'
            'sidebar-heading text-bold">%d participants</div><div class="participation-avatars d-flex '
            'flex-wrap">%s</div></div></div>' % (len(users), avatars)])

    def footer(self):
        r = self.r
        links = "".join('<li class="mr-3 mr-lg-0"><a href="/site/%s" data-analytics-event="{&quot;'
                        'category&quot;:&quot;Footer&quot;,&quot;action&quot;:&quot;go to %s&quot;}">%s</a></li>'
                        % (w, w, w.title()) for w in r.sample(WORDS, 12))
        return ('<footer class="footer width-full container-xl p-responsive" role="contentinfo">\n'
                '<h2 class="sr-only">Footer</h2>\n<div class="position-relative d-flex flex-items-center '
                'pb-2 f6 color-fg-muted border-top color-border-muted flex-column-reverse flex-lg-row '
                'flex-wrap flex-lg-nowrap mt-6 pt-6">\n<div class="list-style-none d-flex flex-wrap col-0 '
                'col-lg-2 flex-justify-start flex-lg-justify-between mb-2 mb-lg-0">%s <span>&copy; 2024 '
                'Example, Inc.</span></div>\n<nav aria-label="Footer"><ul class="list-style-none d-flex '
                'flex-wrap col-12 flex-justify-center flex-lg-justify-between mb-2 mb-lg-0">%s</ul></nav>'
                '\n</div>\n</footer>\n<div id="ajax-error-message" class="ajax-error-message flash '
                'flash-error" hidden>%s<button type="button" class="flash-close js-ajax-error-dismiss" '
                'aria-label="Dismiss error">%s</button>You can&#39;t perform that action at this time.'
                '</div>' % (self.icon("mark"), links, self.icon("x"), self.icon("x")))

    def payload(self, size):
        """Embedded JSON data (HTML inside escaped as \\u003c) up to `size` bytes."""
        r, items, total = self.r, [], 0
        while total < size:
            it = {"id": r.getrandbits(40), "type": r.choice(["comment", "event", "reference"]),
                  "author": self.user(), "createdAt": "2023-%02d-%02dT10:00:00Z" % (r.randint(1, 12),
                                                                                r.randint(1, 28)),
                  "bodyHTML": '<p dir="auto">%s</p>' % self.sentence(), "reactions": r.randint(0, 9),
                  "path": "%s/issues/%d" % (REPO, r.randint(2000, 2955))}
            s = json.dumps(it).replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")
            items.append(s)
            total += len(s) + 1
        return ('<script type="application/json" data-target="react-app.embeddedData">'
                '{"payload":{"timelineItems":[%s]},"title":"Issue"}</script>' % ",".join(items))

    # ---- the page ----------------------------------------------------
    def page(self, target, match=False, near=False, ncomments=None):
        """Returns (html, matches): matches says whether a correct scanner reports it."""
        r = self.r
        users = [self.user() for _ in range(r.randint(1, 9))]
        if ncomments is None:
            ncomments = min(40, 1 + int(r.expovariate(1 / 7.0)))
        authors = [users[0]] + [r.choice(users) for _ in range(ncomments - 1)]
        texts = list(authors)
        layouts = ["normal"] * ncomments
        hits = 0
        if match:     # the watched name writes 1-3 of the comments
            for i in r.sample(range(ncomments), min(ncomments, r.randint(1, 3))):
                authors[i], texts[i] = NAME, r.choice(MATCH_TEXTS)
            hits = 1
        if near:      # one or two near misses on other comments
            for _ in range(r.randint(1, 2)):
                i = r.randrange(ncomments)
                if authors[i] == NAME:
                    continue
                authors[i] = NAME
                if r.random() < 0.6:
                    texts[i] = r.choice(NEAR_TEXTS)
                else:
                    texts[i], layouts[i] = NAME, r.choice(NEAR_LAYOUTS)
        title = self.words(r.randint(4, 12)).capitalize() + r.choice(["", " &amp; crash", " (&quot;%s&quot;)" % r.choice(WORDS)])
        pre = ("<!DOCTYPE html>\n<html lang=\"en\" data-color-mode=\"auto\" data-light-theme=\"light\" "
               "data-dark-theme=\"dark\">\n  <head>\n  %s\n  </head>\n  <body class=\"logged-out "
               "env-production page-responsive\" style=\"word-wrap: break-word;\">\n"
               "<div class=\"position-relative js-header-wrapper\">\n<a href=\"#start-of-content\" "
               "class=\"px-2 py-4 color-bg-accent-emphasis color-fg-on-emphasis show-on-focus js-skip-"
               "to-content\">Skip to content</a>\n%s\n</div>\n<div id=\"start-of-content\" "
               "class=\"show-on-focus\"></div>\n<div id=\"js-flash-container\" data-turbo-replace>%s"
               "</div>\n<div class=\"application-main\" data-commit-hovercards-enabled>\n<main "
               "id=\"js-repo-pjax-container\">\n<div id=\"repository-container-header\" class=\"pt-3 "
               "hide-full-screen\"><div class=\"d-flex flex-wrap flex-justify-end mb-3 px-3\"><div "
               "class=\"flex-auto min-width-0 width-fit mr-3\"><div class=\"d-flex flex-wrap "
               "flex-items-center wb-break-word f3 text-normal\">%s<span class=\"author flex-self-"
               "stretch\" itemprop=\"author\"><a class=\"url fn\" rel=\"author\" href=\"/QORB\">QORB</a>"
               "</span><span class=\"mx-1 flex-self-stretch color-fg-muted\">/</span><strong "
               "itemprop=\"name\" class=\"mr-2 flex-self-stretch\"><a href=\"%s\">Ember-net</a></strong>"
               "<span class=\"Label Label--secondary v-align-middle mr-1\">Public</span></div></div>"
               "</div></div>\n<div id=\"repo-content-pjax-container\" class=\"repository-content\">\n"
               "<div class=\"clearfix container-xl px-3 px-md-4 px-lg-5 mt-4\">\n<div id=\"show_issue\" "
               "class=\"js-issues-results js-socket-channel js-updatable-content\">\n<div id=\"partial-"
               "discussion-header\" class=\"gh-header mb-3 js-details-container Details issue\">\n<div "
               "class=\"gh-header-show\"><div class=\"d-flex flex-column flex-md-row\"><div class=\"gh-"
               "header-actions mt-0 mb-3 mb-md-2 ml-1 flex-md-order-1 flex-shrink-0 d-flex flex-items-"
               "center gap-1\"><a class=\"btn-primary btn btn-sm\" href=\"/login?return_to=x\">New "
               "issue</a></div><h1 class=\"gh-header-title mb-2 lh-condensed f1 mr-0 flex-auto wb-break"
               "-word\"><bdi class=\"js-issue-title markdown-title\">%s</bdi> <span class=\"f1-light "
               "color-fg-muted\">#%d</span></h1></div></div>\n<div class=\"d-flex flex-items-center "
               "flex-wrap mt-0 gh-header-meta\"><div class=\"flex-shrink-0 mb-2\"><span title=\"Status: "
               "Open\" class=\"State State--open d-flex flex-items-center\">%sOpen</span></div><div "
               "class=\"flex-auto min-width-0 mb-2\"><a class=\"author Link--secondary text-bold\" "
               "href=\"/%s\">%s</a> opened this issue %s &middot; %d comments</div></div>\n</div>\n"
               "<div id=\"discussion_bucket\" class=\"pull-request-tab-content is-visible\">\n<div "
               "class=\"Layout Layout--flowRow-until-md Layout--sidebarPosition-end\">\n<div "
               "class=\"Layout-main\">\n<div class=\"js-discussion js-socket-channel ml-0 pl-0 ml-md-6 "
               "pl-md-3\">" % (self.head(title), self.menu(), self.templates(), self.icon("repo"),
                                REPO, title, self.n, self.icon("issue-opened"), authors[0],
                                authors[0], self.date(), ncomments - 1))
        labels = r.sample(TAGS, r.randint(0, 4))
        post = ("\n</div>\n</div>\n<div class=\"Layout-sidebar\" data-view-component=\"true\">\n%s\n"
                "</div>\n</div>\n</div>\n</div>\n</div>\n</div>\n</main>\n</div>\n%s\n<div class=\"Popover "
                "js-hovercard-content position-absolute\" style=\"display: none; outline: none;\" "
                "tabindex=\"0\"><div class=\"Popover-message Popover-message--bottom-left Popover-"
                "message--large Box color-shadow-large\" style=\"width:360px;\"></div></div>\n"
                % (self.sidebar(sorted(set(authors)), labels), self.footer()))
        # a comment costs >= ~7 KB with its chrome: long threads make bigger pages
        target = max(target, len(pre) + len(post) + 7500 * ncomments)
        left = target - len(pre) - len(post)      # bytes still to spend
        timeline = []
        for i in range(ncomments):
            # ~80% of what is left goes to comment bodies, the rest to the payload
            per = max(0, left * 0.8 / (ncomments - i) - 6000)
            size = min(int(per * r.uniform(0.4, 1.6)), max(0, left - 7000))
            timeline.append(self.comment(authors[i], texts[i], layouts[i], size, i == 0))
            for _ in range(r.choice([0, 0, 0, 1, 1, 2])):
                timeline.append(self.event())
            left = target - len(pre) - len(post) - sum(map(len, timeline))
        body = "".join(timeline)
        fill = self.payload(max(0, left - 200))
        html = pre + body + post + fill + "\n  </body>\n</html>\n"
        return html, bool(hits)


def target_size(r, median_kb):
    """Page size in bytes: median `median_kb`, within [0.6, 1.6] x median."""
    kb = r.lognormvariate(0, 0.22) * median_kb
    return int(1024 * min(1.58 * median_kb, max(0.62 * median_kb, kb)))


def make(seed, n, median_kb):
    g = Gen(seed, n)
    match = g.r.random() < 1 / 60
    near = g.r.random() < 1 / 8
    return g.page(target_size(g.r, median_kb), match, near)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("outdir", nargs="?")
    ap.add_argument("--one", metavar="FILE", help="write one ~300 KB matching page to FILE")
    ap.add_argument("--count", type=int, default=956)
    ap.add_argument("--first", type=int, default=2000)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--median-kb", type=int, default=250)
    a = ap.parse_args()
    if a.one:
        html, _ = Gen("one", 2468).page(300 * 1024, match=True, near=True, ncomments=24)
        with open(a.one, "w", encoding="utf-8") as f:
            f.write(html)
        return
    if not a.outdir:
        ap.error("give OUTDIR or --one FILE")
    os.makedirs(a.outdir, exist_ok=True)
    found, sizes = [], []
    for n in range(a.first, a.first + a.count):
        html, hit = make(a.seed, n, a.median_kb)
        data = html.encode("utf-8")
        sizes.append(len(data))
        with open(os.path.join(a.outdir, "%d.html" % n), "wb") as f:
            f.write(data)
        if hit:
            found.append(ADDRESS % n)
    with open(os.path.join(a.outdir, "expected.txt"), "w") as f:
        f.write("".join(x + "\n" for x in found) + "Done!\n")
    sizes.sort()
    print("corpus: %d pages, %d matching, size min/median/max %d/%d/%d KB, total %.1f MB"
          % (len(sizes), len(found), sizes[0] // 1024, sizes[len(sizes) // 2] // 1024,
             sizes[-1] // 1024, sum(sizes) / 1e6), file=sys.stderr)


if __name__ == "__main__":
    main()
