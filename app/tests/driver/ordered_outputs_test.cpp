#include "app/src/driver/ordered_outputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zarn::app {
namespace ordered_outputs_test {

using namespace std::chrono_literals;

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

FinishedDocument output_of(std::size_t index) { return DocumentOutput{"doc " + std::to_string(index), {}}; }

// The bytes of a released output, or what else was released.
std::string describe(const std::optional<FinishedDocument>& document) {
    if (!document)
        return "nothing";
    if (const auto* output = std::get_if<DocumentOutput>(&*document))
        return output->bytes;
    if (const auto* failed = std::get_if<FailedDocument>(&*document))
        return "failed: " + failed->message;
    return "lost";
}

// A call to take() on its own thread, to see whether it waits.
class PendingTake {
public:
    explicit PendingTake(OrderedOutputs& outputs)
        : m_thread([this, &outputs] {
              m_index = outputs.take();
              m_returned = true;
          }) {}
    PendingTake(const PendingTake&) = delete;
    PendingTake& operator=(const PendingTake&) = delete;
    ~PendingTake() {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Whether take() is still waiting a while after the call. A take() that
    // should wait but does not returns long before this looks.
    bool still_waiting() const {
        std::this_thread::sleep_for(50ms);
        return !m_returned;
    }
    std::optional<std::size_t> result() {
        m_thread.join();
        return m_index;
    }

private:
    std::optional<std::size_t> m_index;
    std::atomic<bool> m_returned{false};
    std::thread m_thread;
};

TEST(OrderedOutputs, ReleasesInInputOrderWhateverTheArrivalOrder) {
    struct Case {
        std::string name;
        std::vector<std::size_t> arrivals;
    };
    const Case cases[] = {
        {"in order", {0, 1, 2, 3}},
        {"reversed", {3, 2, 1, 0}},
        {"first last", {1, 2, 3, 0}},
        {"interleaved", {2, 0, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderedOutputs outputs(4, {4, unlimited});
        outputs.add_worker();
        for (std::size_t expected = 0; expected < 4; ++expected)
            EXPECT_EQ(outputs.take(), expected);
        EXPECT_EQ(outputs.take(), std::nullopt);
        for (std::size_t index : c.arrivals)
            outputs.put(index, output_of(index));
        outputs.remove_worker();
        for (std::size_t index = 0; index < 4; ++index)
            EXPECT_EQ(describe(outputs.next()), "doc " + std::to_string(index));
    }
}

// Every kind of record comes back as it went in, under its own index.
TEST(OrderedOutputs, KeepsFailuresAndLostDocumentsInTheirPlace) {
    OrderedOutputs outputs(3, {3, unlimited});
    outputs.add_worker();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(outputs.take());
    outputs.put(2, LostDocument{std::make_exception_ptr(std::runtime_error("gone"))});
    outputs.put(1, FailedDocument{"bad input", ErrorCode::ParseError});
    outputs.put(0, output_of(0));
    EXPECT_EQ(describe(outputs.next()), "doc 0");
    std::optional<FinishedDocument> failed = outputs.next();
    EXPECT_EQ(describe(failed), "failed: bad input");
    ASSERT_TRUE(failed && std::get_if<FailedDocument>(&*failed));
    EXPECT_EQ(std::get_if<FailedDocument>(&*failed)->code, ErrorCode::ParseError);
    std::optional<FinishedDocument> lost = outputs.next();
    ASSERT_TRUE(lost && std::get_if<LostDocument>(&*lost));
    EXPECT_TRUE(std::get_if<LostDocument>(&*lost)->failure);
}

// A worker may not take an index `inputs` or more past the next one to
// release; handing in documents after that one does not move the limit,
// releasing it does.
TEST(OrderedOutputs, TakingWaitsForTheInputLimit) {
    OrderedOutputs outputs(5, {2, unlimited});
    outputs.add_worker();
    EXPECT_EQ(outputs.take(), 0u);
    EXPECT_EQ(outputs.take(), 1u);
    PendingTake pending(outputs);
    EXPECT_TRUE(pending.still_waiting());
    outputs.put(1, output_of(1));
    EXPECT_TRUE(pending.still_waiting());
    outputs.put(0, output_of(0));
    EXPECT_TRUE(pending.still_waiting());
    EXPECT_EQ(describe(outputs.next()), "doc 0");
    EXPECT_EQ(pending.result(), 2u);
    outputs.remove_worker();
}

// Outputs waiting for the writer that reach the byte limit stop workers from
// running further ahead; the index the writer waits for can still be taken.
TEST(OrderedOutputs, TakingWaitsWhileWaitingOutputsAreLarge) {
    OrderedOutputs outputs(5, {5, 10});
    outputs.add_worker();
    EXPECT_EQ(outputs.take(), 0u);
    EXPECT_EQ(outputs.take(), 1u);
    outputs.put(1, DocumentOutput{"nine byte", {}});
    EXPECT_EQ(outputs.take(), 2u);  // nine bytes are under the limit
    outputs.put(2, DocumentOutput{"x", {}});
    PendingTake pending(outputs);
    EXPECT_TRUE(pending.still_waiting());  // ten bytes wait
    outputs.put(0, output_of(0));
    EXPECT_EQ(describe(outputs.next()), "doc 0");
    EXPECT_TRUE(pending.still_waiting());  // the ten bytes still wait
    EXPECT_EQ(describe(outputs.next()), "nine byte");
    EXPECT_EQ(pending.result(), 3u);
    outputs.remove_worker();
}

// With no bytes allowed to wait, workers take only the index the writer
// waits for, one at a time.
TEST(OrderedOutputs, NoWaitingBytesStillHandsOutTheAwaitedIndex) {
    OrderedOutputs outputs(3, {3, 0});
    outputs.add_worker();
    EXPECT_EQ(outputs.take(), 0u);
    PendingTake pending(outputs);
    EXPECT_TRUE(pending.still_waiting());
    outputs.put(0, output_of(0));
    EXPECT_EQ(describe(outputs.next()), "doc 0");
    EXPECT_EQ(pending.result(), 1u);
    outputs.remove_worker();
}

TEST(OrderedOutputs, StopWakesEveryWaitingTaker) {
    OrderedOutputs outputs(10, {1, unlimited});
    outputs.add_worker();
    EXPECT_EQ(outputs.take(), 0u);
    PendingTake first(outputs);
    PendingTake second(outputs);
    EXPECT_TRUE(first.still_waiting());
    EXPECT_TRUE(second.still_waiting());
    outputs.stop();
    EXPECT_EQ(first.result(), std::nullopt);
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_EQ(outputs.take(), std::nullopt);
    // The document in hand is still accepted after the stop.
    outputs.put(0, output_of(0));
    EXPECT_EQ(describe(outputs.next()), "doc 0");
}

// The writer is told to extract an index itself only when that index was
// never taken and no worker is left; a taken index is always waited for.
TEST(OrderedOutputs, WriterExtractsWhatNoWorkerIsLeftToTake) {
    OrderedOutputs outputs(3, {3, unlimited});
    EXPECT_EQ(describe(outputs.next()), "nothing");  // no worker at all
    EXPECT_EQ(outputs.take(), 0u);
    outputs.put(0, output_of(0));
    EXPECT_EQ(describe(outputs.next()), "doc 0");

    // A worker that took index 1 and ended after handing it in.
    outputs.add_worker();
    EXPECT_EQ(outputs.take(), 1u);
    outputs.put(1, output_of(1));
    outputs.remove_worker();
    EXPECT_EQ(describe(outputs.next()), "doc 1");

    // A writer already waiting for an untaken index wakes when the last
    // worker ends without taking it.
    outputs.add_worker();
    std::optional<FinishedDocument> released = output_of(99);
    std::thread writer([&] { released = outputs.next(); });
    std::this_thread::sleep_for(20ms);
    outputs.remove_worker();
    writer.join();
    EXPECT_EQ(describe(released), "nothing");
}

// Workers taking and handing in concurrently, each document taking a
// different time, with fewer inputs ahead than workers, or a byte limit that
// a few outputs reach.
TEST(OrderedOutputs, ConcurrentWorkersReleaseEveryIndexOnceInOrder) {
    struct Case {
        std::size_t workers;
        LookAhead look_ahead;
    };
    const Case cases[] = {{1, {1, unlimited}}, {3, {2, unlimited}}, {4, {8, unlimited}}, {8, {3, unlimited}},
                          {4, {16, 20}}, {8, {64, 1}}};
    constexpr std::size_t count = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.look_ahead.inputs) + " inputs, " +
                     std::to_string(c.look_ahead.waiting_bytes) + " bytes");
        OrderedOutputs outputs(count, c.look_ahead);
        std::atomic<std::size_t> released{0};
        std::atomic<std::size_t> widest_lead{0};
        std::vector<std::thread> threads;
        for (std::size_t w = 0; w < c.workers; ++w) {
            outputs.add_worker();
            threads.emplace_back([&] {
                while (std::optional<std::size_t> index = outputs.take()) {
                    // The writer counts a release only after next() returns,
                    // so this lead can exceed the limit by one, never more.
                    std::size_t lead = *index - std::min(*index, released.load());
                    std::size_t widest = widest_lead.load();
                    while (lead > widest && !widest_lead.compare_exchange_weak(widest, lead)) {
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds((*index * 37) % 200));
                    outputs.put(*index, output_of(*index));
                }
                outputs.remove_worker();
            });
        }
        for (std::size_t index = 0; index < count; ++index) {
            std::string document = describe(outputs.next());
            EXPECT_EQ(document, "doc " + std::to_string(index));
            if (document != "doc " + std::to_string(index)) {
                outputs.stop();  // so the workers can be joined
                break;
            }
            released = index + 1;
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_LE(widest_lead.load(), c.look_ahead.inputs);
    }
}

}  // namespace ordered_outputs_test
}  // namespace zarn::app
