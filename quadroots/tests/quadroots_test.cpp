// Runs the built quadroots in scratch directories and compares bytes.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string invalidData = "Файл содержит символы или другие некорректные данные";
const std::string readError = "Ошибка чтения файла";

struct Outcome {
    std::string console;
    int status; // the exit status, or -1 if the program did not exit
};

class Quadroots : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quadroots.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string &name, const std::string &bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    std::string get(const std::string &name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    mode_t mode(const std::string &name)
    {
        struct stat st {};
        EXPECT_EQ(stat((dir / name).c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    // Runs the program in dir under umask 022 with stdout on a pipe.
    Outcome run(const char *argument = nullptr)
    {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            umask(022);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(QUADROOTS_BINARY, "quadroots", argument, static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        Outcome result{"", -1};
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            result.console.append(buf, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        return result;
    }

    fs::path dir;
};

TEST_F(Quadroots, SolvesTheFileOfItsWorkingDirectory)
{
    put("coefficients.txt", "1 -3 2");
    Outcome r = run("ignored-argument");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(get("result.txt"), "Корни уравнения: 2.00, 1.00");
    EXPECT_EQ(mode("result.txt"), 0700u);
}

TEST_F(Quadroots, WritesTheWholeSentenceAndNothingMore)
{
    put("coefficients.txt", "0 2 -4");
    EXPECT_EQ(run().status, 0);
    const std::string result = get("result.txt");
    EXPECT_EQ(result, "Уравнение имеет одно решение: x = 2.00");
    EXPECT_EQ(result.size(), 63u);
}

TEST_F(Quadroots, UnreadableFileIsReportedOnTheConsole)
{
    const auto missing = [](const fs::path &) {};
    const auto directory = [](const fs::path &p) { fs::create_directory(p); };
    const auto dangling = [](const fs::path &p) { fs::create_symlink("nowhere", p); };
    for (const auto &make : {+missing, +directory, +dangling}) {
        fs::remove_all(dir / "coefficients.txt");
        fs::remove(dir / "result.txt");
        make(dir / "coefficients.txt");
        Outcome r = run();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, readError);
        EXPECT_EQ(get("result.txt"), invalidData);
        EXPECT_EQ(get("result.txt").size(), 98u);
    }
}

TEST_F(Quadroots, InvalidContentIsReportedInTheResultOnly)
{
    for (const char *content : {"1 x 2", "1 -3 2\n", "1 2", "", "1 2 3 4"}) {
        put("coefficients.txt", content);
        Outcome r = run();
        EXPECT_EQ(r.status, 0) << content;
        EXPECT_EQ(r.console, "") << content;
        EXPECT_EQ(get("result.txt"), invalidData) << content;
    }
}

TEST_F(Quadroots, FileOfTwoGibibytesIsInvalidWithoutBeingRead)
{
    // Sparse: no disk space is used, and the program must not read it.
    int fd = open((dir / "coefficients.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 31), 0);
    close(fd);
    Outcome r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(get("result.txt"), invalidData);
}

TEST_F(Quadroots, ExistingResultIsReplacedAndKeepsItsMode)
{
    put("result.txt", std::string(1000, 'x'));
    fs::permissions(dir / "result.txt", fs::perms(0644));
    put("coefficients.txt", "1 0 1");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(get("result.txt"), "Корней нет");
    EXPECT_EQ(mode("result.txt"), 0644u);
}

TEST_F(Quadroots, ResultThatCannotBeWrittenIsLeftAlone)
{
    fs::create_directory(dir / "result.txt");
    put("coefficients.txt", "1 -3 2");
    Outcome r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_TRUE(fs::is_directory(dir / "result.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "result.txt"));
}

} // namespace
