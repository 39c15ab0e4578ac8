#pragma once
// A bounded reader of zip containers, shared by every format that is a zip (workbooks,
// Ocean Optics .ProcSpec): the directory is checked before anything is inflated (declared
// sizes, their ratios, the number of parts, local headers agreeing with the directory),
// so that a zip bomb or a lying header cannot make a reader allocate without bound, and
// a part inflates to exactly its declared size with its checksum or not at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace basics {

struct zip_limits {
    std::int64_t max_file_bytes = std::int64_t(1) << 30;      // the container itself
    std::uint64_t max_part_bytes = std::uint64_t(512) << 20;  // one part, inflated
    std::uint64_t max_total_bytes = std::uint64_t(1) << 30;   // all parts, inflated
    int max_parts = 10000;
    // Deflate cannot exceed about 1032:1; a larger declared ratio is a lie or a bomb.
    double max_ratio = 1100;
};

struct zip_part {
    QString name;
    std::uint64_t compressed = 0, inflated = 0;
    std::uint16_t method = 0;        // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::int64_t data_offset = 0;    // where its compressed bytes start in the container
};

struct zip_listing {
    std::vector<zip_part> parts;
    QString error;  // empty when the container passed
    bool has(const QString& name) const;
    const zip_part* find(const QString& name) const;
};

// The container's bytes: a piece at an offset, empty when the container does not hold it.
using zip_piece_reader = std::function<QByteArray(std::int64_t offset, std::int64_t size)>;

// The checked directory of a container of `size` bytes read through `piece`.
zip_listing list_zip(std::int64_t size, const zip_piece_reader& piece, const zip_limits& limits = {});
// The same for a container in memory.
zip_listing list_zip(QByteArrayView bytes, const zip_limits& limits = {});

// A listed part of a container in memory, inflated: exactly its declared size and
// checksum, else false with the reason in `error`.
bool zip_part_bytes(QByteArrayView container, const zip_part& part, QByteArray& out, QString& error);

// The same part inflated as it is read, for parsers that stream: the same checks (exact
// size, checksum) are made on the way and at its end; a failed check ends the reading
// (read() gives -1) with the reason in failure(). The container must outlive the device.
class zip_part_device final : public QIODevice {
public:
    zip_part_device(QByteArrayView container, const zip_part& part);
    ~zip_part_device() override;
    bool isSequential() const override { return true; }
    const QString& failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void fail(const QString& why);
    zip_part part_;
    QByteArrayView packed_;
    struct inflater;
    inflater* z_ = nullptr;
    bool done_ = false;
    std::uint64_t produced_ = 0;
    unsigned long crc_ = 0;
    QString failure_;
};

}  // namespace basics
