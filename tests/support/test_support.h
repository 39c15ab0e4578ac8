#pragma once
// Shared helpers of the test programs.

#include "platform/ui_services.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace test_support {

// Points every per-user folder of the platform layer (XDG data and desktop folders,
// program-files folder, temporary folder) into a fresh temporary folder, so that tests
// touch nothing of the real user. Call once at start.
void isolate_user_folders();
// The temporary root made by isolate_user_folders().
QString sandbox_root();

// Absolute path of a file in tests/data.
QString data_file(const QString& name);
// Path of a file in the shared fixture folder, or empty when it is not there.
QString fixture(const QString& relative);
// The shared fixture folder, and whether it is there.
QString fixtures_folder();
bool fixtures_present();
// A test program whose tests passed but some were skipped ends with this (ctest's
// SKIP_RETURN_CODE).
inline constexpr int skipped_exit_code = 77;

// What a program run by run_program() left: exit code (-1 when it crashed or hung), its
// standard output and error.
struct run_result {
    int exit_code = -1;
    QString out, err;
};
// Runs a program to its end (at most a minute) in working_dir (empty: the current folder).
run_result run_program(const QString& program, const QStringList& arguments, const QString& working_dir = {});

// Writes beyond `bytes` in one file fail, as on a full disk, for the lifetime of a scope.
class file_size_limit {
public:
    explicit file_size_limit(long bytes);
    ~file_size_limit();
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    long saved_current_;
    void (*saved_handler_)(int);
};

}  // namespace test_support
