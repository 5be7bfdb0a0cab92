/*
 * Checks how seven settings values are turned into text, applied from text, and read from and
 * written to disk. Encode_Settings gives one line per value, and Apply_Settings takes such a text
 * and passes the values in line order to a Settings_Target, here a recorder that keeps both the
 * values and the call order. The first tests work on strings alone. The later ones use a directory
 * made for each test and look at contents, modes and leftover entries after a write. The sample
 * values and the sample text are two forms of the same data and have to be changed together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/conversion_error.h"
#include "app/core/settings_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_mode.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// Records what a load applies, and in which order.
class Recording_Target final : public Settings_Target {
public:
    // Each setter stores its value and appends a short name to order, so a test can see a skipped,
    // repeated or misplaced call as well as a wrong value.
    void Set_Cal_M(double m) override
    {
        cal_m = m;
        order.push_back("m");
    }
    void Set_Cal_B(double b) override
    {
        cal_b = b;
        order.push_back("b");
    }
    void Set_Cal_Range(std::int32_t range) override
    {
        cal_range = range;
        order.push_back("range");
    }
    void Set_Meter_Port(const std::string& path) override
    {
        meter_port = path;
        order.push_back("meter");
    }
    void Set_Transfer_Port(const std::string& path) override
    {
        transfer_port = path;
        order.push_back("transfer");
    }
    void Set_Top(std::int32_t value) override
    {
        top = value;
        order.push_back("top");
    }
    void Set_Left(std::int32_t value) override
    {
        left = value;
        order.push_back("left");
    }

    // Empty until the matching setter runs, which tells a value that was never applied from one
    // applied as zero or as an empty path.
    std::optional<double> cal_m, cal_b;
    std::optional<std::int32_t> cal_range, top, left;
    std::optional<std::string> meter_port, transfer_port;
    std::vector<std::string> order;
};

// The order a complete load must produce; a load that stops early leaves a shorter list that
// begins the same way.
const std::vector<std::string> All_Seven{"m", "b", "range", "meter", "transfer", "top", "left"};

Settings_Values Example_Values()
{
    Settings_Values v;
    v.cal_m = 0.0001234;
    v.cal_b = -0.5;
    v.cal_range = 2;
    v.meter_port = "/dev/ttyS0";
    v.transfer_port = "/home/user/dev/ttyS99";
    v.top = 78;
    v.left = 67;
    return v;
}

// Example_Values() line by line: 10 + 5 + 2 + 11 + 22 + 3 + 3 = 56 bytes, line ends included.
const std::string Example_Text = "0.0001234\n-0.5\n2\n/dev/ttyS0\n/home/user/dev/ttyS99\n78\n67\n";

// Returns a copy of the text with each match replaced. The search goes on behind the inserted
// text, so turning "\n" into "\r\n" does not find the new "\n" again and loop forever. The text
// searched for must not be empty, as an empty one matches at every position.
std::string Replace_All(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The message of the conversion error that a load raises, with what it applied.
// The seven values a whole settings text sets, in the file's order.
struct Seven_Values {
    double cal_m;
    double cal_b;
    std::int32_t cal_range;
    std::string meter_port;
    std::string transfer_port;
    std::int32_t top;
    std::int32_t left;
};

// An empty optional never equals a plain value, so a setter that was not called fails here too.
// The doubles are compared exactly, and NaN is unequal even to itself, so it needs a check of its
// own.
void Expect_Applied(const Recording_Target& target, const Seven_Values& expected)
{
    EXPECT_EQ(target.cal_m, expected.cal_m);
    EXPECT_EQ(target.cal_b, expected.cal_b);
    EXPECT_EQ(target.cal_range, expected.cal_range);
    EXPECT_EQ(target.meter_port, expected.meter_port);
    EXPECT_EQ(target.transfer_port, expected.transfer_port);
    EXPECT_EQ(target.top, expected.top);
    EXPECT_EQ(target.left, expected.left);
}

// Returns the message of the Conversion_Error, or "(no error)" when the load succeeds, so a
// missing failure shows up as a plain text mismatch. The target belongs to the caller and keeps
// whatever was applied before the throw. Exceptions of other types pass through and fail the test.
std::string Load_Failure(const std::string& contents, Recording_Target& target)
{
    try {
        Apply_Settings(contents, target);
    } catch (const Conversion_Error& error) {
        return error.Message();
    }
    return "(no error)";
}

// --- Encoding -------------------------------------------------------------------

TEST(Encode_Settings, Writes_The_56_Byte_Example)
{
    const std::string text = Encode_Settings(Example_Values());
    EXPECT_EQ(text, Example_Text);
    EXPECT_EQ(text.size(), 56u);
}

TEST(Encode_Settings, Writes_Numbers_As_General_Number_Texts)
{
    // Pins the edges of the number format: 1e-5 is still written as a plain decimal while 1e-6
    // takes an exponent, one third is cut to 15 digits, and negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "Nan"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
        {1e-6, "1E-6"},
        {1e-5, "0.00001"},
        {-0.0, "0"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& c : cases) {
        Settings_Values v;
        v.cal_m = c.value;
        v.cal_b = c.value;
        v.cal_range = -3;
        v.top = INT32_MIN;
        v.left = INT32_MAX;
        // The two ports are left unset and still take a line each, seen as the empty lines after
        // -3. Without them top and left would move up into the places of the ports.
        EXPECT_EQ(Encode_Settings(v), std::string(c.text) + "\n" + c.text + "\n-3\n\n\n-2147483648\n2147483647\n");
    }
}

TEST(Encode_Settings, Writes_Paths_Byte_For_Byte)
{
    Settings_Values v;
    // Blanks at either end, a blank inside and a control character must all reach the text
    // unchanged: a path is neither trimmed nor quoted.
    v.meter_port = " /dev/tty USB0 \x1a";
    v.transfer_port = "Enter serial port here";
    EXPECT_EQ(Encode_Settings(v), "0\n0\n0\n /dev/tty USB0 \x1a\nEnter serial port here\n0\n0\n");
}

// --- Round trip and line ends ---------------------------------------------------

TEST(Apply_Settings, Restores_What_Was_Encoded)
{
    Recording_Target target;
    Apply_Settings(Encode_Settings(Example_Values()), target);
    EXPECT_EQ(target.order, All_Seven);
    Expect_Applied(target, {0.0001234, -0.5, 2, "/dev/ttyS0", "/home/user/dev/ttyS99", 78, 67});
}

TEST(Apply_Settings, Restores_The_Value_The_Text_Represents)
{
    Settings_Values v = Example_Values();
    // Neither number fits in 15 significant digits, so the load gives back the rounded text, not
    // the original double: 1234567890123456 has 16 digits and returns as 1234567890123460.
    v.cal_m = 2.0 / 3.0;
    v.cal_b = -1234567890123456.0;
    v.top = -20;
    v.left = INT32_MIN;
    Recording_Target target;
    Apply_Settings(Encode_Settings(v), target);
    EXPECT_EQ(target.cal_m, 0.666666666666667);
    EXPECT_EQ(target.cal_b, -1.23456789012346E15);
    EXPECT_EQ(target.top, -20);
    EXPECT_EQ(target.left, INT32_MIN);
}

TEST(Apply_Settings, Special_Values_Survive_The_Round_Trip)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e-6};
    for (const double value : values) {
        Settings_Values v;
        v.cal_m = value;
        v.cal_b = value;
        Recording_Target target;
        Apply_Settings(Encode_Settings(v), target);
        ASSERT_TRUE(target.cal_m.has_value());
        // NaN compares unequal to everything, so it can only be recognised with isnan.
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(*target.cal_m));
            EXPECT_TRUE(std::isnan(*target.cal_b));
        } else {
            EXPECT_EQ(*target.cal_m, value);
            EXPECT_EQ(*target.cal_b, value);
        }
        // Saved once more, the file reads the same as before.
        v.cal_m = *target.cal_m;
        v.cal_b = *target.cal_b;
        Settings_Values original;
        original.cal_m = value;
        original.cal_b = value;
        // Comparing the texts instead of the doubles lets the same check cover NaN.
        EXPECT_EQ(Encode_Settings(v), Encode_Settings(original));
    }
}

// "0" is all the file keeps of a negative zero: it comes back as plus zero,
// which reads as uncalibrated all the same.
TEST(Apply_Settings, Minus_Zero_Comes_Back_As_Plus_Zero)
{
    Settings_Values v;
    v.cal_m = -0.0;
    v.cal_b = -0.0;
    Recording_Target target;
    Apply_Settings(Encode_Settings(v), target);
    ASSERT_TRUE(target.cal_m.has_value());
    ASSERT_TRUE(target.cal_b.has_value());
    EXPECT_EQ(*target.cal_m, 0.0);
    // 0.0 == -0.0 is true, so the equality above cannot see the sign; signbit can.
    EXPECT_FALSE(std::signbit(*target.cal_m));
    EXPECT_FALSE(std::signbit(*target.cal_b));
}

TEST(Apply_Settings, Crlf_And_Cr_Files_Load_Like_Lf)
{
    Recording_Target lf;
    Apply_Settings(Example_Text, lf);
    // CR LF has to count as one line end. Taken as two, it would put an empty line after the first
    // value, and the second number would fail to convert.
    for (const std::string end : {"\r\n", "\r"}) {
        Recording_Target other;
        Apply_Settings(Replace_All(Example_Text, "\n", end), other);
        EXPECT_EQ(other.order, lf.order);
        EXPECT_EQ(other.cal_m, lf.cal_m);
        EXPECT_EQ(other.cal_b, lf.cal_b);
        EXPECT_EQ(other.cal_range, lf.cal_range);
        EXPECT_EQ(other.meter_port, "/dev/ttyS0");
        EXPECT_EQ(other.transfer_port, "/home/user/dev/ttyS99");
        EXPECT_EQ(other.top, lf.top);
        EXPECT_EQ(other.left, lf.left);
    }
}

TEST(Apply_Settings, Last_Line_Needs_No_End_And_Mixed_Ends_Are_Fine)
{
    Recording_Target target;
    // Splits into 0.5, 1, 2, /dev/a, /dev/b, 3 and 4: each line may end in its own way, and the
    // last one ends with the text.
    Apply_Settings("0.5\r\n1\r2\n/dev/a\r\n/dev/b\r3\n4", target);
    EXPECT_EQ(target.order, All_Seven);
    Expect_Applied(target, {0.5, 1.0, 2, "/dev/a", "/dev/b", 3, 4});
}

TEST(Apply_Settings, Ctrl_Z_Is_Ordinary_And_Lines_Have_No_Length_Limit)
{
    const std::string long_path = "/dev/" + std::string(100000, 'x');
    Recording_Target target;
    // The control character stays part of the first path instead of ending the text there, and the
    // one at the very end forms an eighth line, which is not converted.
    Apply_Settings("1\n2\n3\n/dev/tty\x1a"
                   "S0\x1a\n" +
                       long_path + "\n5\n6\n\x1a",
                   target);
    EXPECT_EQ(target.meter_port, "/dev/tty\x1aS0\x1a");
    EXPECT_EQ(target.transfer_port, long_path);
    EXPECT_EQ(target.left, 6);
}

TEST(Apply_Settings, Lines_After_The_Seventh_Are_Ignored)
{
    Recording_Target target;
    // The eighth line would fail as a number, so a load without an error shows that it is never
    // converted.
    Apply_Settings(Example_Text + "not a number\n", target);
    EXPECT_EQ(target.order, All_Seven);
    EXPECT_EQ(target.left, 67);
}

TEST(Apply_Settings, Blanks_Around_A_Float_Are_Ignored)
{
    Recording_Target target;
    // The floats have blanks or tabs on both sides, the integers only in front; a blank behind an
    // integer is an error, as the "2 " case in the next test shows. The two empty lines are
    // applied as empty paths.
    Apply_Settings(" 0.002 \n\t-1\t\n 2\n\n\n 10\n 20", target);
    Expect_Applied(target, {0.002, -1.0, 2, "", "", 10, 20});
}

// --- Conversion failures ----------------------------------------------------------

TEST(Apply_Settings, Failing_Line_Stops_The_Load_With_Earlier_Lines_Applied)
{
    // Each case gives the text, the expected message and the setters called before the failure. A
    // missing line converts like an empty one, so five lines fail at top with "" as an invalid
    // integer. "1\r\r\n2\n" splits into 1, an empty line and 2, because the first CR ends a line
    // by itself and the second pairs with the LF; only m is applied.
    const struct {
        std::string contents;
        std::string message;
        std::vector<std::string> applied;
    } cases[] = {
        {"", "\"\" is an invalid float", {}},
        {"\n0.5\n2\n/dev/a\n/dev/b\n1\n2\n", "\"\" is an invalid float", {}},
        {"0,002\n0\n0\n\n\n0\n0\n", "\"0,002\" is an invalid float", {}},
        {"1\r\r\n2\n", "\"\" is an invalid float", {"m"}},
        {"0.002\n-0.5\n2 \n/dev/a\n/dev/b\n1\n2\n", "\"2 \" is an invalid integer", {"m", "b"}},
        {"0.002\n-0.5\n2\n/dev/a\n/dev/b\n", "\"\" is an invalid integer", {"m", "b", "range", "meter", "transfer"}},
        {"0.002\n-0.5\n2\n/dev/a\n/dev/b\n1\n1.5\n",
         "\"1.5\" is an invalid integer",
         {"m", "b", "range", "meter", "transfer", "top"}},
    };
    for (const auto& c : cases) {
        Recording_Target target;
        EXPECT_EQ(Load_Failure(c.contents, target), c.message) << c.contents;
        EXPECT_EQ(target.order, c.applied) << c.contents;
    }
}

// Values are applied as the lines are read, not after the whole text has been checked, so a text
// that ends after the ports still sets the calibration and both ports before it raises the error.
TEST(Apply_Settings, Five_Lines_Apply_Ports_And_Keep_The_Window)
{
    Recording_Target target;
    EXPECT_EQ(Load_Failure("0.002\n-0.5\n2\n/dev/ttyS0\n/dev/ttyS9\n", target), "\"\" is an invalid integer");
    EXPECT_EQ(target.cal_m, 0.002);
    EXPECT_EQ(target.cal_b, -0.5);
    EXPECT_EQ(target.cal_range, 2);
    EXPECT_EQ(target.meter_port, "/dev/ttyS0");
    EXPECT_EQ(target.transfer_port, "/dev/ttyS9");
    EXPECT_FALSE(target.top.has_value());
    EXPECT_FALSE(target.left.has_value());
}

// --- Files ------------------------------------------------------------------------

class Settings_File_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory_ = Make_Fresh_Directory("settings_file_test");
        // Only the path is set; no file is created here, so a test that needs one writes it first.
        file_ = directory_ / "saved_settings.cfg";
    }
    void TearDown() override
    {
        // Read-only leftovers of a test must not stop the clean-up.
        for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
            // Changing permissions follows a link to its target, which may lie elsewhere or not
            // exist, so links are left alone.
            if (!entry.is_symlink()) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
            }
        }
        // The iterator visits the entries but not the directory itself. Some tests take away its
        // write bit, and without that bit nothing in it can be removed by an ordinary user.
        fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(directory_);
    }

    // Everything in the directory, so a stray temporary file shows.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted to make the result
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path directory_;
    fs::path file_;
};

TEST_F(Settings_File_Test, Reads_The_File_Byte_For_Byte)
{
    // The length of 9 is given because the text holds a zero byte: without it the string would end
    // after the first 6 bytes. The long tail makes the file larger than a small read buffer.
    const std::string contents = std::string("1\r\n2\x1a\n\0x\n", 9) + std::string(20000, 'y');
    Write_File(file_, contents);
    EXPECT_EQ(Read_Settings_File(file_), contents);
    Write_File(file_, "");
    EXPECT_EQ(Read_Settings_File(file_), "");
}

TEST_F(Settings_File_Test, Reading_A_Missing_File_Or_A_Directory_Is_An_Io_Error)
{
    EXPECT_THROW(Read_Settings_File(file_), Io_Error);
    EXPECT_THROW(Read_Settings_File(directory_), Io_Error);
}

TEST_F(Settings_File_Test, Written_File_Loads_Back)
{
    Write_Settings_File(file_, Encode_Settings(Example_Values()));
    const std::string contents = Read_Settings_File(file_);
    EXPECT_EQ(contents, Example_Text);
    Recording_Target target;
    Apply_Settings(contents, target);
    EXPECT_EQ(target.order, All_Seven);
    EXPECT_EQ(target.transfer_port, "/home/user/dev/ttyS99");
    EXPECT_EQ(Entries(), std::vector<std::string>{"saved_settings.cfg"});
}

TEST_F(Settings_File_Test, New_File_Gets_Read_And_Write_For_Everyone_Less_The_Umask)
{
    // Pairs of umask and expected mode, for example 0666 without the bits of 022 gives 0644. The
    // file is removed before each write because an existing one would keep the mode of the round
    // before.
    Expect_Mode_Under_Each_Umask({{022, 0644}, {0, 0666}, {077, 0600}, {002, 0664}}, [&](mode_t) {
        fs::remove(file_);
        Write_Settings_File(file_, "x\n");
        return file_.string();
    });
}

TEST_F(Settings_File_Test, Existing_File_Is_Replaced_And_Keeps_Its_Mode)
{
    Write_File(file_, "a much longer old content than the new one\n");
    ASSERT_EQ(chmod(file_.c_str(), 0604), 0);
    // Under this umask a newly created file would get 0600, so finding 0604 afterwards shows that
    // the mode was carried over from the old file.
    const mode_t previous = umask(077);
    Write_Settings_File(file_, Example_Text);
    umask(previous);
    EXPECT_EQ(File_Bytes(file_), Example_Text);
    EXPECT_EQ(Mode_Of(file_), 0604u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"saved_settings.cfg"});
}

// As root the kernel would let these writes through; the save itself must
// treat a file or directory without its owner's write bit as read-only.
TEST_F(Settings_File_Test, Read_Only_File_Is_An_Io_Error_And_Stays_Unchanged)
{
    Write_File(file_, Example_Text);
    ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
    EXPECT_THROW(Write_Settings_File(file_, "changed\n"), Io_Error);
    EXPECT_EQ(File_Bytes(file_), Example_Text);
    EXPECT_EQ(Mode_Of(file_), 0444u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"saved_settings.cfg"});
}

TEST_F(Settings_File_Test, Missing_File_In_A_Read_Only_Directory_Is_An_Io_Error)
{
    // Mode 0555 still allows listing, so Entries() works below; TearDown gives the write bit back.
    ASSERT_EQ(chmod(directory_.c_str(), 0555), 0);
    EXPECT_THROW(Write_Settings_File(file_, Example_Text), Io_Error);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(Entries().empty());
}

// No new file can be created beside the old one here, so the save has to write into the existing
// file, which also keeps its mode.
TEST_F(Settings_File_Test, Writable_File_In_A_Read_Only_Directory_Is_Rewritten_In_Place)
{
    Write_File(file_, "old\n");
    ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
    ASSERT_EQ(chmod(directory_.c_str(), 0555), 0);
    Write_Settings_File(file_, Example_Text);
    EXPECT_EQ(File_Bytes(file_), Example_Text);
    EXPECT_EQ(Mode_Of(file_), 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"saved_settings.cfg"});
}

TEST_F(Settings_File_Test, Missing_Directory_Is_An_Io_Error)
{
    // The parent directory is not created on demand; the write fails instead.
    EXPECT_THROW(Write_Settings_File(directory_ / "gone" / "saved_settings.cfg", "x\n"), Io_Error);
}

TEST_F(Settings_File_Test, A_Directory_At_The_Path_Is_An_Io_Error)
{
    fs::create_directory(file_);
    EXPECT_THROW(Write_Settings_File(file_, "x\n"), Io_Error);
    EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(Settings_File_Test, Failure_Part_Way_Leaves_The_Previous_File_Intact)
{
    // A file-size limit makes the write of the new contents fail after its
    // first bytes, as a full disk would.
    Write_File(file_, Example_Text);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the save can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        // The default values encode to 12 bytes and the padding adds 100, so the 112 bytes run
        // well past the limit of 10.
        Write_Settings_File(file_, Encode_Settings(Settings_Values{}) + std::string(100, '#'));
    } catch (const Io_Error&) {
        failed = true;
    }
    // The limit applies to the whole process, so it is lifted before the checks, whose reports may
    // themselves go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(File_Bytes(file_), Example_Text);
    EXPECT_EQ(Entries(), std::vector<std::string>{"saved_settings.cfg"});
}

TEST_F(Settings_File_Test, A_Link_Is_Followed_And_Kept)
{
    fs::create_directory(directory_ / "real");
    const fs::path real = directory_ / "real" / "settings";
    Write_File(real, "old\n");
    // A relative link target is resolved from the directory that holds the link, so this one leads
    // to the file written above.
    fs::create_symlink("real/settings", file_);
    Write_Settings_File(file_, Example_Text);
    // Renaming a new file onto the link's own path would replace the link and leave the old
    // contents in the real file; the checks rule out both.
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(File_Bytes(real), Example_Text);
    EXPECT_EQ(File_Bytes(file_), Example_Text);
}

TEST_F(Settings_File_Test, A_File_With_Another_Name_Keeps_Both)
{
    Write_File(file_, "old\n");
    const fs::path other = directory_ / "other name";
    // Both names now refer to one file. Replacing file_ by a rename would leave the other name
    // with the old contents, so the new text must go into the shared file.
    fs::create_hard_link(file_, other);
    Write_Settings_File(file_, Example_Text);
    EXPECT_EQ(File_Bytes(other), Example_Text);
    // Equal contents alone could come from two separate files; equivalent() confirms that both
    // names still lead to the same one.
    EXPECT_TRUE(fs::equivalent(file_, other));
}

}  // namespace
