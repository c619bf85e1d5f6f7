/*
 * Keeps an extraction from overwriting one of its own inputs and brings the output file into
 * being. Files are compared by identity on disk, or by normalised path when the output cannot be
 * found. Creation runs as a bounded retry loop that leaves its reason in errno, which
 * create_output_file turns into an error. The comparison has to come first, because creation
 * truncates an existing regular file.
 */
#include "app/src/driver/output_file.h"

#include "app/src/driver/console.h"
#include "core/src/format.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app {

namespace {

std::filesystem::path normalised(const std::string& path) {
    std::error_code error;
    // The error_code form reports a failure as a value; the path is then only tidied as text,
    // a/../b becoming b.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return std::filesystem::path(path).lexically_normal();
    // Resolves the symbolic links of the part that exists.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

}  // namespace

std::optional<std::string> output_names_an_input(const std::string& output, const std::vector<std::string>& files) {
    auto refusal = [&] { return core::format("output file '{}' is also an input; refusing to overwrite it", output); };
    struct stat output_info {};
    // stat follows symbolic links, so an output that links to an input is matched even though the
    // names differ.
    if (::stat(output.c_str(), &output_info) == 0) {
        for (const std::string& file : files) {
            struct stat input_info {};
            if (file != "-" && ::stat(file.c_str(), &input_info) == 0 && input_info.st_dev == output_info.st_dev &&
                input_info.st_ino == output_info.st_ino)
                return refusal();
        }
        return std::nullopt;
    }
    std::filesystem::path output_path = normalised(output);
    for (const std::string& file : files)
        if (file != "-" && normalised(file) == output_path)
            return refusal();
    return std::nullopt;
}

int open_output_file(const std::string& path) {
    const char* name = path.c_str();
    // Each turn either opens or removes what stood in the way; another
    // process racing on the same name can only make it start again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_EXCL gives EEXIST for whatever holds the name, even a dangling link, so a descriptor
        // from here belongs to a new file.
        int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        struct stat entry {};
        if (::lstat(name, &entry) != 0) {
            if (errno == ENOENT)
                continue;
            return -1;
        }
        if (S_ISLNK(entry.st_mode)) {
            struct stat target {};
            if (::stat(name, &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
                return ::open(name, O_WRONLY | O_CLOEXEC);
            if (::unlink(name) != 0 && errno != ENOENT)
                return -1;
            continue;
        }
        if (S_ISDIR(entry.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        // Without O_CREAT, a file removed since lstat gives ENOENT and one swapped for a link
        // gives ELOOP; both start another turn.
        fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (S_ISREG(entry.st_mode) ? O_TRUNC : 0));
        if (fd >= 0 || (errno != ELOOP && errno != ENOENT))
            return fd;
    }
    // errno may still hold ELOOP or ENOENT from the last turn; the caller gets EEXIST once the
    // turns run out.
    errno = EEXIST;
    return -1;
}

core::Result<void> create_output_file(const std::string& path) {
    int fd = open_output_file(path);
    if (fd < 0) {
        // A missing directory or a refused one is the user's path at fault,
        // like a missing input.
        int error = errno;
        return core::Error(core::format("creating {}: {}", path, system_error_text(error)),
                           core::path_open_kind(std::error_code(error, std::generic_category())));
    }
    ::close(fd);
    return {};
}

}  // namespace zarn::app
