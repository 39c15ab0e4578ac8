/*
 * Exercises the byte format that configuration_bytes writes and load_configuration_bytes reads
 * back, across file generations, and the file-level save_configuration and load_configuration
 * built on it. bytes_at encodes one object under a pinned generation, so tests can compare old and
 * new layouts byte by byte at known offsets. Damaged input is made by cutting or patching those
 * bytes, and failed saves by a folder as target, a missing folder, an empty name, a throwing
 * section or a per-process file-size limit. The fixture fixes a 1000 x 800 screen and scripted UI
 * services whose messages list holds every warning the code shows. Each test starts from that
 * state and resets the global file generation when done.
 */
#include "basics/file_names.h"
#include "basics/generation.h"
#include "objects/configuration.h"
#include "objects/screen.h"
#include "test_objects.h"
#include "test_support.h"

#include "platform/ui_services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/resource.h>

using namespace objects;
using test_objects::sample_object;

namespace {

// Fixture for every test here; each test gets its own temporary folder and its own scripted
// services.
class Configuration : public testing::Test {
protected:
    // Loading clamps window positions against this screen, so the expected tops and lefts below
    // depend on 1000 x 800.
    void SetUp() override { set_screen_size(QSize(1000, 800)); }
    void TearDown() override
    {
        set_screen_size(QSize());
        // Loading sets file_generation to the head of the file read, so it is put back here to
        // keep one test's file from leaking into the next.
        basics::file_generation = basics::program_generation;
        // Fails the test if the scripted services recorded anything in their unexpected list
        // during it.
        EXPECT_TRUE(services.unexpected.isEmpty());
    }

    // Full path of a name inside this test's temporary folder.
    QString file(const QString& name) const { return dir.filePath(name); }

    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
    // The XXXXXX part is filled in by QTemporaryDir, and the folder goes away with the fixture.
    QTemporaryDir dir{test_support::sandbox_root() + QStringLiteral("/config-XXXXXX")};
};

// "Field 1" with something in every field.
struct filled_object : sample_object {
    // Every field differs from its default, so a field dropped on the way through the bytes shows
    // up as a mismatch.
    filled_object() : sample_object(QStringLiteral("Field 1"))
    {
        left = 120;
        top = 130;
        width = 640;
        height = 480;
        visible = 1;
        redraw_off = 1;
        background_colour = basics::rgb(1, 2, 3);
        // A negative and a very small value check that floats come back bit for bit.
        values = {1.5f, -2.25f, 3e-7f};
        plot.title = QStringLiteral("Transmission");
        plot.x_axis.minimum = 400;
        plot.x_axis.maximum = 800;
        // The non-ASCII character checks that text survives each text form, old block form
        // included.
        comment = QStringLiteral("measured \u00e4");
    }
};

// The override object lives only for this call, so the pinned generation applies to this one
// encoding.
QByteArray bytes_at(nv_generic_vekta_object& o, float generation)
{
    basics::generation_override g(generation);
    return configuration_bytes(o);
}

// A file that cannot be opened reads as an empty array, which differs from any non-empty expected
// content.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE here returns from this helper only, not from the calling test.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The four raw bytes of a float in host order, used to overwrite the generation head of encoded
// bytes.
QByteArray head(float generation)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &generation, 4);
    return b;
}

// Files of this process cannot grow beyond `bytes` while it lives: a write runs out of
// room half-way, as on a full disk.
class file_size_limit {
public:
    // Only the soft limit is lowered. Ignoring SIGXFSZ makes a write past the limit fail with an
    // error instead of ending the test process.
    explicit file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Puts back the saved limit and the earlier signal handler, so only writes inside the object's
    // scope are limited.
    ~file_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    // Limits as they were before construction; restored in the destructor.
    rlimit saved_{};
    // Handler std::signal returned when SIGXFSZ was set to ignore.
    void (*handler_)(int) = nullptr;
};

// Writes its sample sections into the stream and then throws, so a save fails after part of the
// bytes already exist.
class throwing_object : public sample_object {
public:
    using sample_object::sample_object;
    void store_config(basics::byte_writer& stream) override
    {
        sample_object::store_config(stream);
        throw basics::read_error("cannot store");
    }
};

}  // namespace

// One row of the parameterised round trip.
struct generation_case {
    float generation;
    // Bytes after the 4-byte head up to and including the section end mark. At 3.70001 that is 31
    // type bytes, 18 for the name (a 4-byte count and 7 characters at 2 bytes each), 8 of
    // geometry, 2 flags, a 4-byte colour and 1 end byte, 64 in all. The 101-byte short name form
    // gives 147, and 2.2, lacking the colour, gives 143.
    int core_size;  // for the name "Field 1"
};

// Runs RoundTrip once for each generation_case listed below.
class CoreSection : public Configuration, public testing::WithParamInterface<generation_case> {};

TEST_P(CoreSection, RoundTrip)
{
    // Each case pins both the generation to encode at and the size the core section must have
    // then.
    const auto [generation, core_size] = GetParam();
    filled_object source;
    const QByteArray bytes = bytes_at(source, generation);

    // The core section alone.
    nv_generic_vekta_object core(QStringLiteral("Field 1"));
    // A bare core object writes only the core section, so its encoding minus the head must equal
    // core_size.
    core.background_colour = basics::rgb(1, 2, 3);
    EXPECT_EQ(bytes_at(core, generation).size(), 4 + core_size);
    // Offsets 4 to 15 hold the 12-character type name, and 19 zero bytes pad it to the 31-byte
    // type field ending at offset 35.
    EXPECT_EQ(bytes.mid(4, 12), QByteArray("Sample field"));
    EXPECT_EQ(bytes.mid(16, 19), QByteArray(19, '\0'));
    // The last core byte is the section end mark, 1.
    EXPECT_EQ(bytes[4 + core_size - 1], 1);  // section end

    // Starts with another name and colour, so a value that is not read in stays visible as the old
    // one.
    sample_object loaded(QStringLiteral("other"));
    loaded.background_colour = basics::rgb(9, 9, 9);
    ASSERT_TRUE(load_configuration_bytes(loaded, bytes));
    // Loading sets the global file generation to the head of the bytes read.
    EXPECT_EQ(basics::file_generation, generation);
    EXPECT_EQ(loaded.object_name, QStringLiteral("Field 1"));
    EXPECT_EQ(loaded.left, 120);
    EXPECT_EQ(loaded.top, 130);
    EXPECT_EQ(loaded.width, 640);
    EXPECT_EQ(loaded.height, 480);
    EXPECT_EQ(loaded.visible, 1);
    EXPECT_EQ(loaded.redraw_off, 1);
    // The background colour is stored from 2.23 on (the float 2.23 lies above 2.23).
    EXPECT_EQ(loaded.background_colour, core_size == 143 ? basics::rgb(9, 9, 9) : basics::rgb(1, 2, 3));
    EXPECT_EQ(loaded.values, source.values);
    EXPECT_EQ(loaded.plot.title, QStringLiteral("Transmission"));
    EXPECT_EQ(loaded.plot.x_axis.maximum, 800.0f);
    EXPECT_EQ(loaded.plot.y_axis.decimals, -2);
    EXPECT_EQ(loaded.comment, source.comment);
}

// Names below 3.19 take the 101-byte short form (3.18 too: its float lies below 3.19);
// texts take the old block form only up to 3.18 (whose float lies above 3.18).
INSTANTIATE_TEST_SUITE_P(Generations, CoreSection,
                         testing::Values(generation_case{3.70001f, 31 + 18 + 8 + 2 + 4 + 1},
                                         generation_case{3.55f, 64}, generation_case{3.2f, 64},
                                         generation_case{3.19f, 64}, generation_case{3.18f, 147},
                                         generation_case{3.17f, 147}, generation_case{2.23f, 147},
                                         generation_case{2.2f, 143}));

TEST_F(Configuration, TextFormsAroundGeneration3_18)
{
    filled_object o;
    // With no values the count in front of the plot block is 0 and takes only its 4 bytes.
    o.values.clear();
    // 255 characters, the most the count byte 0xff below can express, fill the old form's first
    // block and leave the second empty.
    o.comment = QString(255, QLatin1Char('c'));
    // Fixed length of the plot record in these generations.
    const int plot_block = 2380;
    // Behind the core section: the count (4), the plot block, then the comment.
    const QByteArray at_3_17 = bytes_at(o, 3.17f);
    // Offset of the comment's count: head 4, core 147, values count 4, then the plot block.
    const int comment_3_17 = 4 + 147 + 4 + plot_block;
    EXPECT_EQ(at_3_17.mid(comment_3_17, 4), QByteArray("\xff\0\0\0", 4));  // characters
    // Count 4, two 256-byte blocks, then the end mark.
    EXPECT_EQ(at_3_17.size(), comment_3_17 + 4 + 2 * 256 + 1);              // two blocks
    EXPECT_EQ(at_3_17[comment_3_17 + 4 + 256], 0);  // the second block is empty

    // At 3.18 the name keeps the short form, yet the comment switches to the byte-counted form.
    const QByteArray at_3_18 = bytes_at(o, 3.18f);
    EXPECT_EQ(at_3_18.mid(4 + 31, 8), QByteArray("\x07" "Field 1"));   // short name
    // The count is 510, the 255 characters at 2 bytes each.
    EXPECT_EQ(at_3_18.mid(comment_3_17, 4), QByteArray("\xfe\x01\0\0", 4));  // 510 bytes
    EXPECT_EQ(at_3_18.size(), comment_3_17 + 4 + 510 + 1);

    sample_object back{QString()};
    // The two-block form reads back to the same 255 characters.
    ASSERT_TRUE(load_configuration_bytes(back, at_3_17));
    EXPECT_EQ(back.comment, o.comment);
}

TEST_F(Configuration, LongNamesAndFarWindowsInTheOldForms)
{
    nv_generic_vekta_object o(QString(150, QLatin1Char('n')));
    // 40000 cut to 16 bits is 40000 - 65536 = -25536, and a negative left is moved to 1 on
    // loading.
    o.left = 40000;  // stored as 16 bits: comes back negative
    // 70000 - 65536 = 4464, beyond the 720 limit on top for an 800-high screen, so it comes back
    // as 720.
    o.top = 70000;   // 4464 after the cut: above the screen's bottom
    const QByteArray bytes = bytes_at(o, 3.17f);
    // The length byte of the short name form says 100: the 150-character name is cut to 100.
    EXPECT_EQ(std::uint8_t(bytes[4 + 31]), 100);
    nv_generic_vekta_object back{QString()};
    ASSERT_TRUE(load_configuration_bytes(back, bytes));
    EXPECT_EQ(back.object_name, QString(100, QLatin1Char('n')));
    EXPECT_EQ(back.left, 1);
    EXPECT_EQ(back.top, 720);

    nv_generic_vekta_object modern(QString(150, QLatin1Char('m')));
    nv_generic_vekta_object modern_back{QString()};
    // The current form keeps all 150 characters.
    ASSERT_TRUE(load_configuration_bytes(modern_back, bytes_at(modern, basics::program_generation)));
    EXPECT_EQ(modern_back.object_name.size(), 150);
}

TEST_F(Configuration, YoungerFilesAreRefused)
{
    nv_generic_vekta_object o(QStringLiteral("o"));
    QByteArray bytes = bytes_at(o, basics::program_generation);
    nv_generic_vekta_object target(QStringLiteral("target"));
    // Bytes of the program's own generation load without any message.
    ASSERT_TRUE(load_configuration_bytes(target, bytes));
    EXPECT_TRUE(services.messages.isEmpty());

    // A head above program_generation marks the file as written by a newer program.
    bytes.replace(0, 4, head(3.70002f));
    target.object_name = QStringLiteral("kept");
    EXPECT_FALSE(load_configuration_bytes(target, bytes));
    // A refused load leaves the target's fields as they were.
    EXPECT_EQ(target.object_name, QStringLiteral("kept"));
    EXPECT_EQ(services.messages,
              QStringList{QStringLiteral("Error: Object version in file younger than program version!")});

    // The object-level load tries twice, and says so twice.
    services.messages.clear();
    o.config_file_name = file(QStringLiteral("young.v98"));
    write_file(o.config_file_name, bytes);
    EXPECT_FALSE(o.load_configuration());
    EXPECT_EQ(services.messages.size(), 2);

    // No generation at all (NaN) and a head cut short fail quietly.
    services.messages.clear();
    bytes.replace(0, 4, QByteArray("\0\0\xc0\x7f", 4));
    EXPECT_FALSE(load_configuration_bytes(target, bytes));
    // Three bytes cannot hold the 4-byte head.
    EXPECT_FALSE(load_configuration_bytes(target, bytes.left(3)));
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(Configuration, UnsafeFileWarning)
{
    filled_object o;
    // The object declares it needs at least 3.6, so encoding it at 3.55 triggers the warning while
    // the program's own generation does not.
    o.required_generation = 3.6f;
    const QByteArray plain = bytes_at(o, basics::program_generation);
    EXPECT_TRUE(services.messages.isEmpty());
    const QByteArray old = bytes_at(o, 3.55f);
    EXPECT_EQ(services.messages,
              QStringList{QStringLiteral("Warning! Unsafe file created.\n\rField 1 requires at least object "
                                         "generation    3.60000 for proper file saving.")});
    // Written all the same.
    sample_object back{QString()};
    // The warning does not stop the bytes being written or read back.
    EXPECT_TRUE(load_configuration_bytes(back, old));
    EXPECT_EQ(back.values, o.values);
}

TEST_F(Configuration, TextCountBeyondTheEndReadsEmpty)
{
    // Head, type name, a name count of 1000 bytes that the file cannot back, then the
    // geometry, flags, colour and section end right behind the count.
    basics::byte_writer w;
    w.f32(basics::program_generation);
    w.zeros(31);
    // A name count of 1000 bytes while only 16 bytes follow it.
    w.i32(1000);
    for (std::int16_t v : {5, 6, 700, 500})
        w.i16(v);
    w.u8(1);
    w.u8(0);
    w.u32(basics::rgb(4, 5, 6));
    w.u8(1);
    nv_generic_vekta_object o(QStringLiteral("before"));
    // The load still succeeds; the fields after the count prove the count's unbacked bytes were
    // not skipped but read as an empty name.
    ASSERT_TRUE(load_configuration_bytes(o, w.data()));
    EXPECT_TRUE(o.object_name.isEmpty());
    EXPECT_EQ(o.left, 5);
    EXPECT_EQ(o.top, 6);
    EXPECT_EQ(o.width, 700);
    EXPECT_EQ(o.height, 500);
    EXPECT_EQ(o.background_colour, basics::rgb(4, 5, 6));
}

TEST_F(Configuration, ImpossibleSizesFailWithoutAllocating)
{
    filled_object o;
    QByteArray bytes = bytes_at(o, basics::program_generation);
    // Offset 68, right behind the core section of "Field 1", where the count of the three values
    // sits.
    const int count_at = 4 + 31 + 18 + 8 + 2 + 4 + 1;
    ASSERT_EQ(bytes.mid(count_at, 4), QByteArray("\x03\0\0\0", 4));
    sample_object back{QString()};
    // Counts of 0x7fffffff, 0x80000000 and 0x01000000 values, each far beyond the bytes left in
    // the array.
    for (const char* count : {"\xff\xff\xff\x7f", "\x00\x00\x00\x80", "\x00\x00\x00\x01"}) {
        bytes.replace(count_at, 4, QByteArray(count, 4));
        // Cleared each round so the check below shows the name was read again before the bad
        // count.
        back.object_name.clear();
        EXPECT_FALSE(load_configuration_bytes(back, bytes));
        EXPECT_EQ(back.object_name, QStringLiteral("Field 1"));  // read before the damage
    }
    // Old-form texts with a length far beyond the file.
    filled_object old;
    QByteArray old_bytes = bytes_at(old, 3.17f);
    // The filled object's short comment takes one 256-byte block, so its count sits 261 bytes
    // before the end.
    const int comment_at = old_bytes.size() - 1 - 256 - 4;
    old_bytes.replace(comment_at, 4, QByteArray("\xff\xff\xff\x7f", 4));
    EXPECT_FALSE(load_configuration_bytes(back, old_bytes));
    // All bits set, the largest unsigned count or -1 as a signed one; either way the load must
    // fail.
    old_bytes.replace(comment_at, 4, QByteArray("\xff\xff\xff\xff", 4));
    EXPECT_FALSE(load_configuration_bytes(back, old_bytes));
}

TEST_F(Configuration, EveryTruncationLoadsOrFailsCleanly)
{
    // Covers the current form, the last short-name form before byte-counted texts and the oldest
    // form, plus 3.18.
    for (float generation : {3.70001f, 3.19f, 3.18f, 2.2f}) {
        filled_object source;
        const QByteArray bytes = bytes_at(source, generation);
        // The comment and the end mark close the stream.
        const int comment_size = basics::generation_above(generation, {318, 2}) ? 4 + 20 : 4 + 256;
        const int comment_at = int(bytes.size()) - 1 - comment_size;
        // Tries every prefix of the bytes, from empty up to one byte short of the whole.
        for (int cut = 0; cut < bytes.size(); ++cut) {
            sample_object o(QStringLiteral("fresh"));
            const bool loaded = load_configuration_bytes(o, bytes.left(cut));
            // Below 35 bytes (head plus type name) every load fails and the object keeps its own
            // name.
            if (cut < 4 + 31) {
                EXPECT_FALSE(loaded);
                EXPECT_EQ(o.object_name, QStringLiteral("fresh"));
            } else if (cut >= comment_at) {
                // Past the plot record: the name and the data are in.
                EXPECT_EQ(o.object_name, QStringLiteral("Field 1")) << generation << " " << cut;
                EXPECT_EQ(o.values, source.values);
            }
            // A cut can only succeed inside the last text, which then reads as empty.
            if (loaded) {
                EXPECT_TRUE(o.comment.isEmpty()) << generation << " " << cut;
            }
        }
    }
}

TEST_F(Configuration, FilesRoundTripThroughALocalCopy)
{
    // Folder where loading keeps its local copy of the file.
    const QString copies = basics::user_data_folder() + QLatin1Char('/') + basics::program_name();
    // Removed first, so the checks below see the load make it anew.
    QDir(copies).removeRecursively();
    filled_object o;
    o.config_file_name = file(QStringLiteral("field.v98"));
    ASSERT_TRUE(o.save_configuration());
    // The saved file holds exactly the bytes configuration_bytes gives at the program's
    // generation.
    EXPECT_EQ(read_file(o.config_file_name), bytes_at(o, basics::program_generation));

    sample_object back{QString()};
    back.config_file_name = o.config_file_name;
    ASSERT_TRUE(back.load_configuration());
    EXPECT_EQ(back.object_name, QStringLiteral("Field 1"));
    EXPECT_EQ(back.values, o.values);
    // The copy's folder was made, and the copy is gone again.
    EXPECT_TRUE(QDir(copies).exists());
    EXPECT_TRUE(QDir(copies).isEmpty(QDir::Files | QDir::Hidden));
    EXPECT_TRUE(services.messages.isEmpty());
    // Nothing else was left in the target's folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("field.v98")});
}

TEST_F(Configuration, MissingFileFailsQuietlyAfterOneRetry)
{
    sample_object o(QStringLiteral("o"));
    o.config_file_name = file(QStringLiteral("missing.v98"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(o.load_configuration());
    // A failed first open is followed by a pause of at least 100 ms before the second try.
    EXPECT_GE(t.elapsed(), 100);
    // A missing file gives no message and leaves the object's name untouched.
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(o.object_name, QStringLiteral("o"));
}

TEST_F(Configuration, FailedSaveKeepsTheExistingFile)
{
    const QString target = file(QStringLiteral("keep.v98"));
    write_file(target, "previous content");

    // The object fails half-way through its sections: nothing is written, no message.
    throwing_object failing(QStringLiteral("failing"));
    failing.config_file_name = target;
    // The throwing section makes the save fail without touching the existing file or telling the
    // user.
    EXPECT_FALSE(failing.save_configuration());
    EXPECT_EQ(read_file(target), QByteArray("previous content"));
    EXPECT_TRUE(services.messages.isEmpty());

    // The target cannot be replaced (it is a folder) or its folder does not exist.
    filled_object o;
    const QString folder_target = file(QStringLiteral("a-folder.v98"));
    // The folder gets content so it cannot be removed and put back as a file.
    ASSERT_TRUE(QDir().mkpath(folder_target + QStringLiteral("/inside")));
    // A folder as target, a path through folders that do not exist, and an empty name.
    for (const QString& path : {folder_target, file(QStringLiteral("no/such/folder.v98")), QString()}) {
        services.messages.clear();
        o.config_file_name = path;
        EXPECT_FALSE(o.save_configuration()) << path.toStdString();
        EXPECT_EQ(services.messages, QStringList{QStringLiteral("Error - file not created!")});
    }
    // The failed saves left the folder and its content in place.
    EXPECT_TRUE(QDir(folder_target + QStringLiteral("/inside")).exists());
    EXPECT_EQ(read_file(target), QByteArray("previous content"));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.v98")});

    // The disk fills up while the new file is written.
    o.values.assign(1000, 1.0f);
    o.config_file_name = target;
    services.messages.clear();
    {
        // The limit lasts only for this save, so the reads and the later save are not limited.
        file_size_limit limit(1000);
        EXPECT_FALSE(o.save_configuration());
    }
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Error - file not created!")});
    EXPECT_EQ(read_file(target), QByteArray("previous content"));
    // No temporary file is left behind after the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.v98")});

    // A successful save replaces the old content.
    o.config_file_name = target;
    services.messages.clear();
    // With nothing in the way the save succeeds and the file holds the current encoding.
    EXPECT_TRUE(o.save_configuration());
    EXPECT_EQ(read_file(target), bytes_at(o, basics::program_generation));
}
