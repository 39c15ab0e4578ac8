/*
 * Turns a QIODevice's bytes into a stream of start and end tags through next(), keeping a sliding
 * buffer_ that fill() refills in chunks after dropping the bytes pos_ has passed. Each call of
 * next() gathers decoded character data into text_, skips comments and processing instructions,
 * appends CDATA unchanged, and stops at the next tag. That tag's name and attributes stay as views
 * into tag_ until the following call. open_ holds the qualified names of open elements so end tags
 * can be matched, and an empty element yields its end_element on the next call through
 * pending_end_. Malformed input ends in fail(), which throws refused.
 */
#include "workbook/formats/sheet_xml_scanner.h"

#include "basics/zip_archive.h"
#include "workbook/formats/zipped_book.h"

#include <cstring>

namespace workbook::detail {

namespace {

// Bytes asked of the device per fill(): 256 KiB.
constexpr std::size_t chunk = std::size_t(1) << 18;
// A tag, comment or entity longer than this is no sheet's.
constexpr std::size_t max_markup = std::size_t(16) << 20;

// Only the four XML whitespace characters count; other control bytes are part of names or values.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Callers pass only code points that decode_append has checked: at most 0x10FFFF, not zero and not
// a surrogate. For example, 0xE9 takes the two-byte branch: 0xC0|(0xE9>>6) gives 0xC3, and
// 0x80|(0xE9&0x3F) gives 0xA9.
void append_utf8(std::uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

}  // namespace

// When the device is a zip part that has recorded a failure, that failure is thrown instead, so
// bad compressed data is reported as such rather than as the broken XML it produced.
void sheet_xml_scanner::check_device() const
{
    if (const auto* zip = dynamic_cast<const basics::zip_part_device*>(&device_); zip && !zip->failure().isEmpty())
        throw refused{zip->failure()};
}

void sheet_xml_scanner::fail(const QString& why) const
{
    // Checked first, so a zip read error wins over the XML message it caused.
    check_device();
    throw refused{QStringLiteral("the file is damaged (the part %1 is not well-formed XML: %2).").arg(part_, why)};
}

// Drops every byte before pos_, which moves all buffer indices down by pos_; callers holding an
// index must rebase it on pos_ afterwards. Returns false, and stays false, once a read gives zero
// or fewer bytes.
bool sheet_xml_scanner::fill()
{
    if (eof_) return false;
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + chunk);
    const qint64 got = device_.read(buffer_.data() + old, qint64(chunk));
    buffer_.resize(old + std::size_t(got > 0 ? got : 0));
    if (got <= 0) {
        check_device();
        eof_ = true;
        return false;
    }
    // A UTF-8 byte order mark is removed only from the start of the part, before anything is
    // scanned.
    if (!started_ && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) buffer_.erase(0, 3);
    started_ = true;
    return true;
}

// Where `what` begins at or after `from`, reading on as needed; npos at the end.
std::size_t sheet_xml_scanner::find(std::string_view what, std::size_t from)
{
    for (;;) {
        const std::size_t at = std::string_view(buffer_).find(what, from);
        if (at != std::string_view::npos) return at;
        // The search keeps everything from pos_, so without this cap a missing terminator would
        // make the buffer grow to the size of the whole part.
        if (buffer_.size() - pos_ > max_markup) fail(QStringLiteral("markup longer than 16 MiB"));
        // The offset is taken relative to pos_ because fill() shifts the buffer; from is rebuilt
        // from it after the refill.
        const std::size_t kept = from - pos_;
        if (!fill()) return std::string_view::npos;
        from = pos_ + kept;
    }
}

// Replaces the five predefined entities and numeric character references. Any other '&' fails,
// including one whose ';' is more than 12 bytes away. For example, "&#x41;" decodes to 'A' and
// "&#233;" to the two bytes of 'é'.
void sheet_xml_scanner::decode_append(std::string_view raw, std::string& out) const
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const std::size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12) fail(QStringLiteral("a stray \"&\""));
        const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // Only a lowercase x marks a hexadecimal reference; with any other letter the digit
            // check below fails.
            const bool hex = name[1] == 'x';
            std::uint32_t code = 0;
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) fail(QStringLiteral("an empty character reference"));
            for (const char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0) fail(QStringLiteral("a bad character reference"));
                code = code * (hex ? 16 : 10) + std::uint32_t(d);
                // Checked after each digit, so code stays small enough that the next
                // multiplication cannot overflow 32 bits.
                if (code > 0x10FFFF) fail(QStringLiteral("a bad character reference"));
            }
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) fail(QStringLiteral("a bad character reference"));
            append_utf8(code, out);
        } else {
            fail(QStringLiteral("an unknown entity"));
        }
        i = semi + 1;
    }
}

sheet_xml_scanner::token sheet_xml_scanner::next()
{
    // The end half of an empty element; name() still reports that element, because tag_ and local_
    // are left untouched.
    if (pending_end_) {
        pending_end_ = false;
        text_.clear();
        open_.pop_back();
        return end_element;
    }
    text_.clear();
    attributes_.clear();
    for (;;) {
        // Character data up to the next "<"; an entity reference is never cut in two.
        std::size_t lt = std::string_view::npos;
        for (;;) {
            // memchr finds the next '<' among the buffered bytes only; when there is none, the
            // text so far is taken and the buffer refilled.
            const void* p = pos_ < buffer_.size() ? std::memchr(buffer_.data() + pos_, '<', buffer_.size() - pos_) : nullptr;
            if (p) {
                lt = std::size_t(static_cast<const char*>(p) - buffer_.data());
                break;
            }
            std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
            const std::size_t amp = rest.rfind('&');
            // A trailing '&' with no ';' after it may be an entity split across reads, so it is
            // left in the buffer for the next fill().
            if (amp != std::string_view::npos && rest.find(';', amp) == std::string_view::npos) rest = rest.substr(0, amp);
            if (open_.empty() && rest.find_first_not_of(" \t\r\n") != std::string_view::npos)
                fail(QStringLiteral("text outside the document element"));
            decode_append(rest, text_);
            pos_ += rest.size();
            if (text_.size() > max_markup * 4) fail(QStringLiteral("a text longer than 64 MiB"));
            if (!fill()) {
                // Bytes still waiting at the end can only be an entity that never got its ';'.
                if (pos_ < buffer_.size()) fail(QStringLiteral("a stray \"&\""));
                if (!open_.empty() || !root_seen_) fail(QStringLiteral("the part ends inside an element"));
                return end_of_document;
            }
        }
        const std::string_view before(buffer_.data() + pos_, lt - pos_);
        if (open_.empty() && before.find_first_not_of(" \t\r\n") != std::string_view::npos)
            fail(QStringLiteral("text outside the document element"));
        decode_append(before, text_);
        pos_ = lt;
        // Enough bytes to tell the kind of markup.
        while (buffer_.size() - pos_ < 9 && fill()) {}
        const std::string_view head(buffer_.data() + pos_, std::min<std::size_t>(9, buffer_.size() - pos_));
        if (head.substr(0, 4) == "<!--") {
            const std::size_t end = find("-->", pos_ + 4);
            if (end == std::string_view::npos) fail(QStringLiteral("the part ends inside a comment"));
            pos_ = end + 3;
            continue;
        }
        if (head == "<![CDATA[") {
            const std::size_t end = find("]]>", pos_ + 9);
            if (end == std::string_view::npos) fail(QStringLiteral("the part ends inside a CDATA section"));
            // CDATA content joins text_ without entity decoding.
            text_.append(buffer_, pos_ + 9, end - pos_ - 9);
            pos_ = end + 3;
            continue;
        }
        if (head.substr(0, 2) == "<?") {
            const std::size_t end = find("?>", pos_ + 2);
            if (end == std::string_view::npos) fail(QStringLiteral("the part ends inside a processing instruction"));
            const std::string_view pi(buffer_.data() + pos_, end - pos_);
            // Only the XML declaration is examined; any other processing instruction is skipped.
            // An encoding must name UTF-8 in either case, because the scanner never converts
            // bytes.
            if (pi.substr(0, 5) == "<?xml" && pi.size() > 5 && blank(pi[5])) {
                const std::size_t enc = pi.find("encoding");
                if (enc != std::string_view::npos) {
                    std::string_view e = pi.substr(enc + 8);
                    const std::size_t q = e.find_first_of("\"'");
                    e = q == std::string_view::npos ? std::string_view() : e.substr(q + 1, 5);
                    if (e.size() < 5 || !(e.substr(0, 5) == "UTF-8" || e.substr(0, 5) == "utf-8"))
                        throw refused{QStringLiteral("the part %1 is not in UTF-8, which this reader cannot take.").arg(part_)};
                }
            }
            pos_ = end + 2;
            continue;
        }
        // Any other "<!" markup, such as a DOCTYPE, is refused, so entity definitions never have
        // to be handled.
        if (head.substr(0, 2) == "<!") fail(QStringLiteral("a document type declaration"));
        // A tag: to its ">" outside quotes.
        std::size_t end = pos_ + 1;
        char quote = 0;
        // A '>' inside a quoted value does not end the tag. When the buffer runs out, end is
        // rebased after fill() in the same way as in find().
        for (;;) {
            while (end < buffer_.size()) {
                const char c = buffer_[end];
                if (quote) {
                    if (c == quote) quote = 0;
                    else if (c == '<') fail(QStringLiteral("a \"<\" inside an attribute value"));
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '<') {
                    fail(QStringLiteral("a tag inside a tag"));
                }
                ++end;
            }
            if (end < buffer_.size()) break;
            if (buffer_.size() - pos_ > max_markup) fail(QStringLiteral("markup longer than 16 MiB"));
            const std::size_t kept = end - pos_;
            if (!fill()) fail(QStringLiteral("the part ends inside a tag"));
            end = pos_ + kept;
        }
        // Copying the tag out of buffer_ keeps local_ and the attribute views valid across later
        // refills.
        tag_.assign(buffer_, pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        std::string_view tag(tag_);
        if (!tag.empty() && tag[0] == '/') {
            tag.remove_prefix(1);
            while (!tag.empty() && blank(tag.back())) tag.remove_suffix(1);
            // End tags compare full qualified names, prefix included; local_ drops the prefix only
            // for name().
            if (open_.empty() || open_.back() != tag) fail(QStringLiteral("an end tag that closes no open element"));
            const std::size_t colon = tag.find(':');
            local_ = colon == std::string_view::npos ? tag : tag.substr(colon + 1);
            open_.pop_back();
            return end_element;
        }
        const bool empty = !tag.empty() && tag.back() == '/';
        if (empty) tag.remove_suffix(1);
        std::size_t i = 0;
        while (i < tag.size() && !blank(tag[i])) ++i;
        const std::string_view qualified = tag.substr(0, i);
        if (qualified.empty()) fail(QStringLiteral("a tag without a name"));
        // Only one top-level element is allowed: a start tag with nothing open after the root has
        // been seen is refused.
        if (open_.empty() && root_seen_) fail(QStringLiteral("a second document element"));
        root_seen_ = true;
        const std::size_t colon = qualified.find(':');
        local_ = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        // Attributes: name = "value" with either quote.
        for (;;) {
            while (i < tag.size() && blank(tag[i])) ++i;
            if (i >= tag.size()) break;
            const std::size_t name_start = i;
            while (i < tag.size() && !blank(tag[i]) && tag[i] != '=') ++i;
            const std::string_view name = tag.substr(name_start, i - name_start);
            while (i < tag.size() && blank(tag[i])) ++i;
            if (name.empty() || i >= tag.size() || tag[i] != '=') fail(QStringLiteral("an attribute without a value"));
            ++i;
            while (i < tag.size() && blank(tag[i])) ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) fail(QStringLiteral("an attribute value without quotes"));
            const char q = tag[i];
            const std::size_t close = tag.find(q, i + 1);
            if (close == std::string_view::npos) fail(QStringLiteral("an attribute value left open"));
            const std::size_t name_colon = name.find(':');
            // Names lose their prefix and values stay raw views into tag_; decoding waits until
            // attribute() asks for a value.
            attributes_.emplace_back(name_colon == std::string_view::npos ? name : name.substr(name_colon + 1),
                                     tag.substr(i + 1, close - i - 1));
            i = close + 1;
            if (i < tag.size() && !blank(tag[i])) fail(QStringLiteral("attributes not separated"));
        }
        open_.emplace_back(qualified);
        // The depth cap bounds open_.
        if (open_.size() > 256) fail(QStringLiteral("elements nested more than 256 deep"));
        // A self-closing tag stays in open_ until the next call pops it and returns end_element.
        pending_end_ = empty;
        return start_element;
    }
}

// The first attribute with that local name wins. A value without '&' is returned as a view into
// tag_. Otherwise it is decoded into decoded_, which the next decoding call overwrites.
std::string_view sheet_xml_scanner::attribute(std::string_view local)
{
    for (const auto& [name, value] : attributes_) {
        if (name != local) continue;
        if (value.find('&') == std::string_view::npos) return value;
        decoded_.clear();
        decode_append(value, decoded_);
        return decoded_;
    }
    return {};
}

}  // namespace workbook::detail
