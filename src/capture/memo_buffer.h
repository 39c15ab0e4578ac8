#pragma once
// The lines of "The data": clicks and "Process" append, "&Clear data" empties, exports
// read. The window puts its editable memo behind this interface; headless users keep
// the lines in a list.

#include <QStringList>

namespace capture {

class memo_buffer {
public:
    virtual ~memo_buffer() = default;
    virtual void append(const QStringList& lines) = 0;
    virtual QStringList lines() const = 0;
    virtual void clear() = 0;
};

class string_list_memo : public memo_buffer {
public:
    void append(const QStringList& lines) override { lines_ += lines; }
    QStringList lines() const override { return lines_; }
    void clear() override { lines_.clear(); }

private:
    QStringList lines_;
};

}  // namespace capture
