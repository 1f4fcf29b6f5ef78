#pragma once
// Environment variables set for a test and put back afterwards, on POSIX systems
// and Windows alike.
#include <cstdlib>
#include <string>

class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
        const char* old = std::getenv(name_.c_str());
        had_ = old != nullptr;
        if (old) saved_ = old;
        Set(value);
    }
    ~EnvironmentVariable() { had_ ? Set(saved_) : Unset(); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

    void Set(const std::string& value) const {
#ifdef _WIN32
        ::_putenv_s(name_.c_str(), value.c_str());
#else
        ::setenv(name_.c_str(), value.c_str(), 1);
#endif
    }
    void Unset() const {
#ifdef _WIN32
        ::_putenv_s(name_.c_str(), ""); // an empty value removes it there
#else
        ::unsetenv(name_.c_str());
#endif
    }

private:
    std::string name_;
    bool had_ = false;
    std::string saved_;
};

// The system's temporary folder pointed elsewhere: TMPDIR on POSIX systems, TMP on
// Windows (the first place GetTempPath looks).
class TemporaryFolderAs : public EnvironmentVariable {
public:
#ifdef _WIN32
    explicit TemporaryFolderAs(const std::string& path) : EnvironmentVariable("TMP", path) {}
#else
    explicit TemporaryFolderAs(const std::string& path) : EnvironmentVariable("TMPDIR", path) {}
#endif
};
