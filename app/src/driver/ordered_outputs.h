// The ordered hand-off between the threaded runner's workers and its writer:
// workers take input indices one at a time and hand in each finished
// document under its index; the writer receives them strictly in input order.
// Workers run ahead of the writer only so far: a bounded number of inputs,
// and only while the finished outputs waiting for the writer are small, so
// memory never holds the whole batch's output.
#pragma once

#include "app/src/driver/error_report.h"
#include "app/src/driver/pipeline.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::app {

struct FailedDocument {
    std::string message;
    ErrorCode code = ErrorCode::ExtractionFailed;
};

// A document whose failure record could not be made either (memory ran out
// even for that): the writer reports it from the exception alone.
struct LostDocument {
    std::exception_ptr failure;
};

using FinishedDocument = std::variant<DocumentOutput, FailedDocument, LostDocument>;

// How far workers may run ahead of the writer.
struct LookAhead {
    // Inputs taken and not yet released, at most (at least 1).
    std::size_t inputs = 1;
    // Beyond the input the writer waits for, another is taken only while the
    // outputs finished and not yet released hold fewer bytes than this.
    std::size_t waiting_bytes = 0;
};

class OrderedOutputs {
public:
    // Indices 0 to count - 1. The index the writer waits for can always be
    // taken, so the writer never waits for an input nobody may take.
    OrderedOutputs(std::size_t count, LookAhead look_ahead);

    // The worker side.

    // Counts a worker in before its thread starts; the writer extracts an
    // index itself only when no counted worker is left to take it.
    void add_worker();
    // Counts a worker out: it ended, or its thread could not be started.
    void remove_worker();
    // The next index to extract, waiting while the look-ahead forbids it;
    // nothing once every index was taken or after stop().
    std::optional<std::size_t> take();
    // Hands in the document of a taken index. Never allocates and never
    // waits for the writer: the index's slot was emptied when the index
    // `inputs` before it was released.
    void put(std::size_t index, FinishedDocument document) noexcept;

    // The writer side.

    // The document of the next index to release, waiting for it. Nothing when
    // that index was not taken and no worker is left to take it: the caller
    // then takes it itself (take() hands it out at once) and puts it.
    std::optional<FinishedDocument> next();
    // Ends the hand-off early: take() hands out nothing more, and workers
    // waiting in it wake, so they can be joined.
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_may_take;  // takers wait on it: a release or stop()
    std::condition_variable m_arrived;  // the writer waits on it
    std::vector<std::optional<FinishedDocument>> m_slots;  // index % look-ahead inputs
    std::size_t m_count;
    std::size_t m_max_waiting_bytes;
    std::size_t m_waiting_bytes = 0;  // of the outputs handed in, not yet released
    std::size_t m_next_take = 0;
    std::size_t m_next_release = 0;
    std::size_t m_workers = 0;
    bool m_stopped = false;
};

}  // namespace zarn::app
