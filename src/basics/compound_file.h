#pragma once
// The OLE2 compound file (Microsoft's "Compound File Binary" container of old .xls, .doc
// and several instrument formats): a FAT of sector chains, a directory of storages and
// streams, and a mini-stream for the small streams. Read only, from bytes in memory, and
// bounded by them: every sector number, chain and size is checked against the file
// before it is followed or allocated; a cycle in a chain, a size beyond the file or an
// absurd count ends the opening (or the stream's reading) with a message.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace basics {

class compound_file {
public:
    // Opens the container in bytes; ok() says whether that worked, error() why not.
    static compound_file open(QByteArray bytes);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    // Every stream by its path from the root, storages joined by "/" (e.g. "Workbook",
    // "MicroImages/BaseInfo"), in the directory's order of names.
    QStringList stream_paths() const;
    bool has_stream(const QString& path) const;
    // The stream's bytes; nullopt with *error set when it is absent or its sectors are
    // not all in the file.
    std::optional<QByteArray> read_stream(const QString& path, QString* error = nullptr) const;

    // The signature's eight bytes, 0xD0 0xCF 0x11 0xE0 0xA1 0xB1 0x1A 0xE1.
    static bool has_signature(QByteArrayView head);

private:
    struct entry {
        QString path;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    QByteArray bytes_;
    QString error_;
    qsizetype sector_size_ = 512;
    qsizetype mini_sector_size_ = 64;
    std::uint32_t mini_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    QByteArray mini_stream_;
    std::vector<entry> streams_;

    void load();
    QByteArray chain(std::uint32_t start, std::uint64_t size, bool whole_chain, const char* what) const;
    QByteArray mini_chain(std::uint32_t start, std::uint64_t size) const;
    const entry* find(const QString& path) const;
};

}  // namespace basics
