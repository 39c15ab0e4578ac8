#pragma once
// "The data" as the capture model sees it: the lines of the window's editable memo.

#include "capture/memo_buffer.h"

class QPlainTextEdit;

namespace capture::ui {

class memo_control : public memo_buffer {
public:
    explicit memo_control(QPlainTextEdit* edit) : edit_(edit) {}
    void append(const QStringList& lines) override;
    QStringList lines() const override;
    void clear() override;

private:
    QPlainTextEdit* edit_;
};

}  // namespace capture::ui
