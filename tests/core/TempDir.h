/*
 * Makes a new folder under the system temporary folder, from random names on Windows and mkdtemp
 * elsewhere, and builds every Path, Write and Read on that root. Copying is deleted, so each
 * folder has one owner that removes it.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // No mkdtemp: a random name, taken only if nobody has it. '/' throughout, as
        // the program writes its paths.
        std::random_device seed;
        std::mt19937_64 random(seed());
        // create_directory returns false when the name is taken, so another random number is
        // tried.
        for (;;) {
            std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("quolmar-" + std::to_string(random() % 1000000000));
            if (std::filesystem::create_directory(candidate)) {
                root_ = candidate.generic_string();
                break;
            }
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "quolmar-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, hence the writable buffer.
        root_ = ::mkdtemp(pattern.data());
#endif
    }
    ~TempDir() {
        std::error_code ec;
        // A test may take the owner's rights off the root; they are restored first so remove_all
        // can delete inside it, and error codes keep the destructor from throwing.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    const std::string& Root() const { return root_; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string path = Path(name);
        // Parent folders are created, so names such as "src/a.c" work.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& name) const { return ReadFile(Path(name)); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::string root_;
};
