// EUC-JP (WHATWG Encoding, section 12.1.1), ISO-2022-JP (section 12.2.1) and
// Shift_JIS (section 12.3.1) decoders.

#include <optional>

#include "decoders.h"
#include "indexes.h"

namespace encoding::detail {

// Keeps one pending lead: 0x8E introduces a halfwidth katakana byte, 0x8F marks the next lead as
// JIS X 0212, and other leads 0xA1..0xFE pair with a trail through JIS X 0208.
void decode_euc_jp(bytes_view in, utf8_sink& out) {
  std::size_t const n = in.size();
  std::size_t i = 0;
  bool jis0212 = false;
  unsigned char lead = 0;
  for (;;) {
    if (i == n) {
      if (lead != 0) out.put_error();
      return;
    }
    unsigned char const byte = in[i++];
    if (lead == 0x8E && byte >= 0xA1 && byte <= 0xDF) {
      lead = 0;
      // Trail 0xA1 gives U+FF61 and trail 0xDF gives U+FF9F.
      out.put(0xFF61 - 0xA1 + byte);
      continue;
    }
    if (lead == 0x8F && byte >= 0xA1 && byte <= 0xFE) {
      jis0212 = true;
      // The byte after 0x8F becomes the lead, and the flag selects the JIS X 0212 index when its
      // trail arrives.
      lead = byte;
      continue;
    }
    if (lead != 0) {
      unsigned char const l = lead;
      lead = 0;
      char32_t cp = 0;
      // A lead still holding 0x8E or 0x8F, left there by an out-of-range byte, fails this check
      // and ends in an error.
      if (l >= 0xA1 && l <= 0xFE && byte >= 0xA1 && byte <= 0xFE) {
        // Rows and cells of 94: A1 A1 gives pointer 0 and B0 A1 gives 1410.
        std::size_t const pointer = (l - 0xA1u) * 94 + (byte - 0xA1u);
        cp = jis0212 ? jis0212_code_point(pointer) : jis0208_code_point(pointer);
      }
      jis0212 = false;
      if (cp != 0) {
        out.put(cp);
        continue;
      }
      if (byte < 0x80) --i;
      out.put_error();
      continue;
    }
    if (byte < 0x80) {
      out.put(byte);
    } else if (byte == 0x8E || byte == 0x8F || (byte >= 0xA1 && byte <= 0xFE)) {
      lead = byte;
    } else {
      out.put_error();
    }
  }
}

namespace {

// ascii, roman, katakana and lead_byte are the modes an escape can select; trail_byte,
// escape_start and escape last only a byte or two.
enum class iso_2022_jp_state {
  ascii,
  roman,
  katakana,
  lead_byte,
  trail_byte,
  escape_start,
  escape
};

}  // namespace

// decoder_state drives each byte; output_state keeps the mode the last valid escape chose, to fall
// back to after an error; output_flag stays true from a valid escape until the next output or
// error.
void decode_iso_2022_jp(bytes_view in, utf8_sink& out) {
  using state = iso_2022_jp_state;
  std::size_t const n = in.size();
  std::size_t i = 0;
  state decoder_state = state::ascii;
  state output_state = state::ascii;
  unsigned char lead = 0;
  bool output_flag = false;
  for (;;) {
    // End of queue is passed into every state as a byte of 0, so states holding an unfinished
    // sequence can report it; the four mode states simply return.
    bool const end_of_queue = i == n;
    unsigned char const byte = end_of_queue ? 0 : in[i++];
    switch (decoder_state) {
      case state::ascii:
        if (end_of_queue) return;
        // Besides ESC, only 0x0E, 0x0F and bytes above 0x7F are errors in ASCII mode.
        if (byte == 0x1B) {
          decoder_state = state::escape_start;
        } else if (byte <= 0x7F && byte != 0x0E && byte != 0x0F) {
          output_flag = false;
          out.put(byte);
        } else {
          output_flag = false;
          out.put_error();
        }
        break;

      case state::roman:
        if (end_of_queue) return;
        // Roman mode differs from ASCII only in 0x5C, the yen sign, and 0x7E, the overline.
        if (byte == 0x1B) {
          decoder_state = state::escape_start;
        } else if (byte == 0x5C) {
          output_flag = false;
          out.put(0x00A5);
        } else if (byte == 0x7E) {
          output_flag = false;
          out.put(0x203E);
        } else if (byte <= 0x7F && byte != 0x0E && byte != 0x0F) {
          output_flag = false;
          out.put(byte);
        } else {
          output_flag = false;
          out.put_error();
        }
        break;

      case state::katakana:
        if (end_of_queue) return;
        if (byte == 0x1B) {
          decoder_state = state::escape_start;
        } else if (byte >= 0x21 && byte <= 0x5F) {
          output_flag = false;
          out.put(0xFF61 - 0x21 + byte);
        } else {
          output_flag = false;
          out.put_error();
        }
        break;

      case state::lead_byte:
        if (end_of_queue) return;
        if (byte == 0x1B) {
          decoder_state = state::escape_start;
        } else if (byte >= 0x21 && byte <= 0x7E) {
          output_flag = false;
          lead = byte;
          decoder_state = state::trail_byte;
        } else {
          output_flag = false;
          out.put_error();
        }
        break;

      case state::trail_byte:
        if (end_of_queue) {
          // One error for the lone lead; the next pass finds end of queue
          // in the lead byte state and finishes.
          decoder_state = state::lead_byte;
          out.put_error();
        } else if (byte == 0x1B) {
          decoder_state = state::escape_start;
          out.put_error();
        } else if (byte >= 0x21 && byte <= 0x7E) {
          decoder_state = state::lead_byte;
          // Same rows and cells of 94 as EUC-JP, counted from 0x21: 30 21 gives pointer 1410.
          char32_t const cp = jis0208_code_point((lead - 0x21u) * 94 + (byte - 0x21u));
          if (cp == 0) {
            out.put_error();
          } else {
            out.put(cp);
          }
        } else {
          decoder_state = state::lead_byte;
          out.put_error();
        }
        break;

      case state::escape_start:
        // Every escape accepted here continues with '$' (0x24) or '(' (0x28); that byte waits in
        // lead for the escape state.
        if (!end_of_queue && (byte == 0x24 || byte == 0x28)) {
          lead = byte;
          decoder_state = state::escape;
          break;
        }
        // The ESC itself is the error and the following byte is read again in the restored mode;
        // at end of queue that mode, one of the four that return, finishes.
        if (!end_of_queue) --i;  // prepend byte
        output_flag = false;
        decoder_state = output_state;
        out.put_error();
        break;

      case state::escape: {
        unsigned char const l = lead;
        lead = 0;
        std::optional<state> selected;
        if (l == 0x28 && byte == 0x42) {
          selected = state::ascii;
        } else if (l == 0x28 && byte == 0x4A) {
          selected = state::roman;
        } else if (l == 0x28 && byte == 0x49) {
          selected = state::katakana;
        } else if (l == 0x24 && (byte == 0x40 || byte == 0x42)) {
          selected = state::lead_byte;
        }
        if (!end_of_queue && selected) {
          decoder_state = output_state = *selected;
          // Two escape sequences with nothing between them are an error, so
          // that escapes cannot be used to hide content.
          bool const output = output_flag;
          output_flag = true;
          if (output) out.put_error();
          break;
        }
        // Prepend lead and byte (only lead at end of queue).
        i -= end_of_queue ? 1 : 2;
        output_flag = false;
        decoder_state = output_state;
        out.put_error();
        break;
      }
    }
  }
}

void decode_shift_jis(bytes_view in, utf8_sink& out) {
  std::size_t const n = in.size();
  std::size_t i = 0;
  unsigned char lead = 0;
  for (;;) {
    if (i == n) {
      if (lead != 0) out.put_error();
      return;
    }
    unsigned char const byte = in[i++];
    if (lead != 0) {
      unsigned char const l = lead;
      lead = 0;
      char32_t cp = 0;
      if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC)) {
        unsigned const offset = byte < 0x7F ? 0x40 : 0x41;
        // The two lead runs are joined: lead 0x9F gives row 30 and lead 0xE0 row 31; each row
        // holds 188 trails, 63 below 0x7F and 125 from 0x80.
        unsigned const lead_offset = l < 0xA0 ? 0x81 : 0xC1;
        // Trail 0x7E gives 62 and trail 0x80 gives 63, closing the gap at 0x7F; the user-defined
        // area then maps pointer 8836 to U+E000 and 10715 to U+E757.
        std::size_t const pointer = (l - lead_offset) * 188 + (byte - offset);
        // Pointers 8836..10715 are the user-defined area, mapped onto the
        // Private Use Area rather than through the index.
        cp = pointer >= 8836 && pointer <= 10715 ? static_cast<char32_t>(0xE000 - 8836 + pointer)
                                                 : jis0208_code_point(pointer);
      }
      if (cp != 0) {
        out.put(cp);
        continue;
      }
      if (byte < 0x80) --i;
      out.put_error();
      continue;
    }
    // Bytes up to 0x80 become the same code point, so 0x80 decodes to U+0080; 0xA0 and 0xFD..0xFF
    // are errors.
    if (byte <= 0x80) {
      out.put(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      out.put(0xFF61 - 0xA1 + byte);
    } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      lead = byte;
    } else {
      out.put_error();
    }
  }
}

}  // namespace encoding::detail
