// A FIFO fed from a thread, for tests of inputs that can be read only once;
// it is removed when the writer goes. The thread blocks until a reader opens the FIFO, writes the bytes and
// closes it. SIGPIPE is blocked in that thread only, so a reader that stops
// early shows there as EPIPE instead of ending the test program.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app::testing {

class FifoWriter {
public:
    FifoWriter(std::string path, std::string bytes) : m_path(std::move(path)) {
        if (::mkfifo(m_path.c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo " << m_path << " failed";
            m_done = true;
            return;
        }
        m_thread = std::thread([this, bytes = std::move(bytes)] {
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
            for (std::size_t written = 0; fd >= 0 && written < bytes.size();) {
                ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
                if (count <= 0)
                    break;
                written += std::size_t(count);
            }
            if (fd >= 0)
                ::close(fd);
            m_done = true;
        });
    }

    // A reader that never came would leave the thread waiting in open: a
    // read end opened for a moment lets it through to a failing write.
    ~FifoWriter() {
        while (!m_done) {
            int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (m_thread.joinable())
            m_thread.join();
        ::unlink(m_path.c_str());
    }

    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    const std::string& path() const { return m_path; }

    // Lets a reader that waits in open for a writer through, to read the end
    // of the file at once: the way out for a reader that opens the FIFO again
    // after its writer has gone.
    void release_waiting_reader() const {
        int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

private:
    std::string m_path;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

}  // namespace zarn::app::testing
