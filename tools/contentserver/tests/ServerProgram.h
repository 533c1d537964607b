#pragma once

// The content server program started as a newcomer starts it, for the tests that talk to it: its
// standard input a pipe the test writes commands to, its output a file the test reads.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace contentserver_tests {

namespace fs = std::filesystem;

// Percent-decoded text; "+" is a space where `plusIsSpace` (a form's encoding).
inline std::string percentDecoded(std::string_view text, bool plusIsSpace = false)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

inline std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServerProgram {
public:
    // `folder` holds its deployment folder ("deployment"), work folder and output.
    ServerProgram(const std::string& program, const fs::path& folder, std::vector<std::string> arguments = {})
        : folder_(folder)
    {
        fs::create_directories(folder);
        int commands[2];
        if (pipe(commands) != 0)
            throw std::runtime_error("no pipe");
        std::vector<std::string> all{program, "--deployment", deployment().string(), "--work",
            (folder / "work").string(), "--uploads", uploads().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // A start in the same folder again reads this start's output alone.
        std::error_code noOutput;
        fs::remove(output(), noOutput);
        pid_ = fork();
        if (pid_ == 0) {
            // It ends with the test program, however that ends (a test run out of time is killed).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(commands[0], STDIN_FILENO);
            close(commands[1]);
            const int out = ::open(output().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            std::vector<char*> argv;
            for (auto& argument : all)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(commands[0]);
        commands_ = commands[1];
        if (!waitUntilReady()) {
            const auto said = readText(output());
            stop();
            throw std::runtime_error("the content server did not start: " + said);
        }
        const auto text = readText(output());
        const auto field = [&](const std::string& name) {
            const auto at = text.find(name + ": ");
            const auto start = at + name.size() + 2;
            return at == std::string::npos ? std::string() : text.substr(start, text.find('\n', start) - start);
        };
        baseURL_ = field("Content server");
        password_ = field("Password");
        userName_ = field("User name");
        port_ = std::stoi(baseURL_.substr(baseURL_.rfind(':') + 1));
    }
    ~ServerProgram() { stop(); }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    // Ends it with SIGTERM; its wait status.
    int stop()
    {
        if (pid_ <= 0)
            return status_;
        if (commands_ >= 0)
            close(commands_);
        commands_ = -1;
        kill(pid_, SIGTERM);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

    void command(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(commands_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("the command was not taken");
    }

    bool waitForOutput(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(30)) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (readText(output()).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    fs::path deployment() const { return folder_ / "deployment"; }
    fs::path uploads() const { return folder_ / "uploads"; }
    fs::path output() const { return folder_ / "server-output.txt"; }
    fs::path rootFile() const { return deployment() / "roots" / "vitrane-contentserver.pem"; }
    const std::string& baseURL() const { return baseURL_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    const std::string& userName() const { return userName_; }
    const std::string& password() const { return password_; }

private:
    // Until it says it is ready, or has ended (a start it refuses ends at once).
    bool waitUntilReady()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (readText(output()).find("Ready") != std::string::npos)
                return true;
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    fs::path folder_;
    pid_t pid_ = -1;
    int status_ = -1;
    int commands_ = -1;
    std::string baseURL_;
    std::string userName_;
    std::string password_;
    int port_ = 0;
};

} // namespace contentserver_tests
