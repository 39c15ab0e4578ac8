#pragma once
// A small pull scanner for the big XML parts of a workbook (the .xlsx sheets): UTF-8 bytes
// streamed from a zip part, element by element, with the text between tags decoded. It
// checks what the readers depend on (tags closed in order, quoted attributes, known
// entity references, no document type declarations) and is several times faster than a
// general parser, as it never leaves UTF-8 and allocates nothing per element.

#include <QIODevice>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace workbook::detail {

class sheet_xml_scanner {
public:
    enum token { start_element, end_element, end_of_document };

    sheet_xml_scanner(QIODevice& device, QString part) : device_(device), part_(std::move(part)) {}

    // The next start or end tag (an empty element gives both); throws refused when the
    // part is damaged or no XML.
    token next();
    // The element's name without its prefix.
    std::string_view name() const { return local_; }
    // An attribute of the current start tag by its name without prefix, decoded; empty
    // when absent. Valid until the next call of next().
    std::string_view attribute(std::string_view local);
    // The character data since the previous tag, decoded.
    const std::string& text() const { return text_; }

private:
    bool fill();
    std::size_t find(std::string_view what, std::size_t from);
    [[noreturn]] void fail(const QString& why) const;
    void decode_append(std::string_view raw, std::string& out) const;
    void check_device() const;

    QIODevice& device_;
    QString part_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool eof_ = false, pending_end_ = false, root_seen_ = false, started_ = false;
    std::string text_, decoded_;
    std::string_view local_;
    std::string tag_;  // the current tag's bytes, kept while it is looked at
    std::vector<std::pair<std::string_view, std::string_view>> attributes_;
    std::vector<std::string> open_;
};

}  // namespace workbook::detail
