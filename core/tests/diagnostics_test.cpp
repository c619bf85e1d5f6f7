/*
 * Checks how diagnostics records travel from a sender into a collector, and through a tee into two
 * sinks. Numbered records are sent in runs of one level, and what the collector then holds is
 * compared with what was sent. The collector merges repeats, limits infos to half the cap and
 * marks the first warning it has no room for with a limit record. A snapshot leaves its list in
 * place, while taking empties it and starts the cap and the repeat counts again. The tee tests use
 * a recording sink whose shared log shows the order of calls.
 */
#include "core/src/diagnostics.h"

#include "core/src/format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarn::core {
namespace diagnostics_test {

// Record number `index`: its offset and page carry the number, so a test can
// tell where each held record came from.
Warning numbered(std::uint64_t index, WarningLevel level) {
    // The number in the message keeps the records of a run distinct. With equal kind, level and
    // message the collector would merge them into one, and no run would ever fill a cap.
    Warning record = new_warning("TestKind", format("record {}", index));
    record.offset = index;
    record.location.page_index = index;
    record.level = level;
    return record;
}

// Picks the operation that matches the record's own level, so level and operation agree in every
// record the tests send this way.
void send(DiagnosticsSink& sink, Warning record) {
    if (record.level == WarningLevel::Info)
        sink.info(std::move(record));
    else
        sink.warning(std::move(record));
}

// A stretch of records at one level. The runs {{1, info}, {3, warn}} send record 0 as an info and
// records 1 to 3 as warnings.
struct RecordRun {
    std::uint64_t count;
    WarningLevel level;
};

// Sends the runs in order, numbering records from 0; returns what was sent.
std::vector<Warning> send_runs(DiagnosticsSink& sink, const std::vector<RecordRun>& runs) {
    std::vector<Warning> sent;
    for (const RecordRun& run : runs) {
        for (std::uint64_t i = 0; i < run.count; ++i) {
            // The size before the push is the next number, so numbering goes on across runs: after
            // a first run of two, the second run starts at record 2.
            sent.push_back(numbered(sent.size(), run.level));
            // The sink receives a copy, which leaves the entry in `sent` whole for later
            // comparison.
            send(sink, sent.back());
        }
    }
    return sent;
}

// Starts from a default Warning and sets three fields, so comparing with it also checks that the
// collector's limit record carries no offset, page or other detail.
Warning expected_limit_record(std::uint64_t cap) {
    Warning record;
    record.message = format("warning limit ({}) reached; further warnings suppressed", cap);
    record.kind = WarningKindCode::WarningLimitReached;
    record.level = WarningLevel::Warning;
    return record;
}

constexpr WarningLevel info = WarningLevel::Info;
constexpr WarningLevel warn = WarningLevel::Warning;

// The limit record stands beyond the cap, not inside it: cap 2 with three warnings holds 2 + 1 = 3
// records. It appears when a warning finds no room; an info that finds none is dropped silently.
TEST(DiagnosticsCollector, KeepsRecordsInArrivalOrderUpToTheCap) {
    struct Case {
        std::string_view label;
        std::optional<std::uint64_t> cap;  // absent: the collector's default
        std::vector<RecordRun> runs;
        std::uint64_t kept;  // leading records held before any limit record
        bool limit_record;
    };
    const Case cases[] = {
        {"cap 0 replaces the first warning", 0, {{1, warn}}, 0, true},
        {"cap 0 drops a first info and replaces the first warning", 0, {{1, info}, {3, warn}}, 0, true},
        {"cap 1000 with 1500 records", 1000, {{1500, warn}}, 1000, true},
        {"an info takes room below the cap", 1000, {{999, warn}, {5, info}}, 1000, false},
        {"an info past the cap adds no limit record", 1000, {{1000, warn}, {5, info}}, 1000, false},
        {"exactly the cap adds no limit record", 1000, {{1000, warn}}, 1000, false},
        {"one past the cap adds only the limit record", 2, {{3, warn}}, 2, true},
        {"default collector has no cap", std::nullopt, {{2000, warn}, {1000, info}}, 3000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both branches are temporaries of one type, so the collector is built in place and needs
        // no copy or move.
        auto collector = c.cap ? DiagnosticsCollector(*c.cap) : DiagnosticsCollector();
        std::vector<Warning> sent = send_runs(collector, c.runs);

        std::vector<Warning> held = collector.warnings_snapshot();
        // Must stop the test on a mismatch, because the loop below indexes `held` up to `kept`.
        ASSERT_EQ(held.size(), c.kept + (c.limit_record ? 1 : 0));
        for (std::uint64_t i = 0; i < c.kept; ++i)
            ASSERT_EQ(held[i], sent[i]) << "at " << i;
        // The limit record takes nothing from the record it replaced.
        if (c.limit_record) {
            EXPECT_EQ(held.back(), expected_limit_record(collector.max_warnings()));
        }
    }
}

// Infos may fill at most half the cap, rounded down, while warnings may use all the room that is
// left. With cap 10, twenty infos leave 5 held; five warnings fill the rest and the sixth brings
// the limit record. With cap 5 the infos' share is 5 / 2 = 2, and with cap 1 it is 0. Warnings
// that come first can shrink the infos' share further: eight of ten leave room for two.
TEST(DiagnosticsCollector, InfosLeaveHalfTheCapToWarnings) {
    struct Case {
        std::string_view label;
        std::uint64_t cap;
        std::vector<RecordRun> runs;
        std::uint64_t infos_held;
        std::uint64_t warnings_held;
        bool limit_record;
    };
    const Case cases[] = {
        {"infos first fill only half", 10, {{20, info}, {20, warn}}, 5, 5, true},
        {"odd cap rounds the infos' half down", 5, {{5, info}, {5, warn}}, 2, 3, true},
        {"warnings first leave infos the rest", 10, {{8, warn}, {5, info}}, 2, 8, false},
        {"cap 1 keeps no info", 1, {{2, info}, {1, warn}}, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DiagnosticsCollector collector(c.cap);
        send_runs(collector, c.runs);
        std::vector<Warning> held = collector.take_warnings();
        // The empty check comes first because back() on an empty vector is undefined.
        const bool limited = !held.empty() && held.back() == expected_limit_record(c.cap);
        EXPECT_EQ(limited, c.limit_record);
        // The limit record has the level Warning and would otherwise be counted among the held
        // warnings.
        if (limited)
            held.pop_back();
        std::uint64_t infos = 0;
        for (const Warning& record : held)
            infos += record.level == info ? 1 : 0;
        EXPECT_EQ(infos, c.infos_held);
        EXPECT_EQ(held.size() - infos, c.warnings_held);
    }
}

// A record's identity is its kind, level and message; its page plays no part. The three pages
// merge into one record, the info and the other kind make it three, and the cap is full. The new
// fault then brings the limit record, and the repeat from page 8 still raises the first record's
// count from 3 to 4.
TEST(DiagnosticsCollector, RepeatsAreHeldOnceWithTheirCount) {
    auto record = [](std::string_view message, WarningLevel level, std::uint64_t page) {
        Warning made = new_warning("TestKind", message);
        made.level = level;
        made.location.page_index = page;
        return made;
    };
    DiagnosticsCollector collector(3);
    // Same kind, level and message on three pages: one record, at its first
    // page. A different level or kind is a different record.
    for (std::uint64_t page = 0; page < 3; ++page)
        collector.warning(record("stream /Length is indirect reference", warn, page));
    collector.info(record("stream /Length is indirect reference", info, 5));
    Warning other_kind = record("stream /Length is indirect reference", warn, 6);
    other_kind.kind = WarningKind::custom("OtherKind");
    collector.warning(other_kind);
    // The cap is reached; repeats of a held record are still counted, new
    // records are not.
    collector.warning(record("a new fault", warn, 7));
    collector.warning(record("stream /Length is indirect reference", warn, 8));

    // The snapshot has to come before the take, which empties the list. Comparing the two shows
    // that both add the same repeat text.
    std::vector<Warning> snapshot = collector.warnings_snapshot();
    std::vector<Warning> held = collector.take_warnings();
    EXPECT_EQ(snapshot, held);
    std::vector<std::string> messages;
    for (const Warning& warning : held)
        messages.push_back(warning.message);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "stream /Length is indirect reference (repeated 4 times)",
                            "stream /Length is indirect reference",
                            "stream /Length is indirect reference",
                            "warning limit (3) reached; further warnings suppressed",
                        }));
    // The message comparison above does not stop the test when it fails, so the size is asserted
    // before the entries are indexed.
    ASSERT_EQ(held.size(), 4u);
    // The merged record keeps the page of its first arrival, not that of the latest repeat.
    EXPECT_EQ(held[0].location.page_index, 0u);
    EXPECT_EQ(held[1].level, info);
    EXPECT_EQ(held[2].kind, WarningKind::custom("OtherKind"));

    // Taking starts the count again: the message is new to the next document.
    collector.warning(record("stream /Length is indirect reference", warn, 0));
    // A record that came once carries no repeat text, so a plain message here shows that the old
    // count of 4 is gone.
    EXPECT_EQ(collector.take_warnings().front().message, "stream /Length is indirect reference");
}

// Kinds are compared by value, including the count or name they carry. A custom kind stays apart
// from a built-in one even when its name is spelled the same, so comparing kinds by their printed
// text alone would merge records that must stay separate.
TEST(DiagnosticsCollector, RepeatsMergeOnlyRecordsOfEqualKinds) {
    struct Case {
        std::string_view label;
        WarningKind a;
        WarningKind b;
        bool merged;
    };
    const Case cases[] = {
        {"same unit variant", WarningKindCode::MalformedXref, WarningKindCode::MalformedXref, true},
        {"two unit variants", WarningKindCode::MalformedXref, WarningKindCode::MalformedToken, false},
        {"truncated, same count", WarningKind::warnings_truncated(12), WarningKind::warnings_truncated(12), true},
        {"truncated, other count", WarningKind::warnings_truncated(12), WarningKind::warnings_truncated(13), false},
        {"custom, same name", WarningKind::custom("formula_unknown_special"),
         WarningKind::custom("formula_unknown_special"), true},
        {"custom, other name", WarningKind::custom("formula_unknown_special"), WarningKind::custom("rk_truncated"),
         false},
        {"custom named like a unit variant", WarningKind::custom("MalformedXref"), WarningKindCode::MalformedXref,
         false},
        {"custom named like the truncated key", WarningKind::custom("WarningsTruncated(3)"),
         WarningKind::warnings_truncated(3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both below the cap and past it: past the cap a repeat is still
        // counted and anything else dropped.
        for (std::uint64_t cap : {std::uint64_t{10}, std::uint64_t{1}}) {
            DiagnosticsCollector collector(cap);
            Warning first = new_warning("", "same message");
            first.kind = c.a;
            // Copied from the first record so that the kind is the sole difference between the
            // two.
            Warning second = first;
            second.kind = c.b;
            collector.warning(first);
            collector.warning(second);
            std::vector<Warning> expected;
            if (c.merged) {
                expected.push_back(first);
                expected.back().message += " (repeated 2 times)";
            } else {
                // With cap 1 the first record fills the list, so a second one of another kind
                // gives way to the limit record; with cap 10 it is held as it is.
                expected = {first, cap == 1 ? expected_limit_record(1) : second};
            }
            EXPECT_EQ(collector.take_warnings(), expected) << cap;
        }
    }
}

// Having no cap is not a separate state: it reads as the largest 64-bit count, which no real run
// of records reaches.
TEST(DiagnosticsCollector, DefaultCapIsTheLargestCount) {
    EXPECT_EQ(DiagnosticsCollector().max_warnings(), UINT64_MAX);
}

// Two snapshots in a row must be equal, which would fail if reading drained the list. The cap of
// 10 is far above the three records sent, so nothing is dropped.
TEST(DiagnosticsCollector, SnapshotCopiesAndKeepsTheList) {
    struct Case {
        std::string_view label;
        std::vector<RecordRun> runs;
    };
    const Case cases[] = {
        {"empty collector", {}},
        {"records of both levels", {{2, warn}, {1, info}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DiagnosticsCollector collector(10);
        std::vector<Warning> sent = send_runs(collector, c.runs);
        std::vector<Warning> first = collector.warnings_snapshot();
        std::vector<Warning> second = collector.warnings_snapshot();
        EXPECT_EQ(first, sent);
        EXPECT_EQ(second, first);
    }
}

// The first round fills cap 2 and adds the limit record. If the take left any of that state
// behind, the second round could not again hold two records and a fresh limit record of its own.
TEST(DiagnosticsCollector, TakeEmptiesTheListAndTheCapStartsAgain) {
    DiagnosticsCollector collector(2);
    send_runs(collector, {{3, warn}});

    std::vector<Warning> taken = collector.take_warnings();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken.back(), expected_limit_record(2));
    EXPECT_TRUE(collector.warnings_snapshot().empty());

    // Numbering starts again at 0, so record 1 is the same warning as in the first round. It must
    // come back without repeat text, which shows that the take also forgot which records it had
    // seen. The info fits because half of cap 2 is 1.
    std::vector<Warning> sent = send_runs(collector, {{1, info}, {2, warn}});
    std::vector<Warning> again = collector.take_warnings();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], sent[0]);
    EXPECT_EQ(again[1], sent[1]);
    EXPECT_EQ(again[2], expected_limit_record(2));
}

// Eight threads send 400 records each, 3200 in all. Of each thread's records 134 are infos and 266
// are warnings, so 2128 warnings compete for 500 places. The cap is therefore reached whatever the
// scheduling, and the size of 501 is certain even though the choice of held records is not.
TEST(DiagnosticsCollector, ThreadsKeepTheirOwnOrderAndTheCapHolds) {
    constexpr std::uint64_t thread_count = 8;
    constexpr std::uint64_t per_thread = 400;
    struct Case {
        std::string_view label;
        std::uint64_t cap;
        std::uint64_t expected_size;
    };
    const Case cases[] = {
        {"cap reached while threads race", 500, 501},
        {"no cap", unlimited_warnings, thread_count * per_thread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto collector = std::make_shared<DiagnosticsCollector>(c.cap);
        std::vector<std::thread> threads;
        for (std::uint64_t t = 0; t < thread_count; ++t) {
            // The shared pointer is captured by value so that each thread keeps the collector
            // alive, and `t` by value because the loop changes it.
            threads.emplace_back([collector, t] {
                for (std::uint64_t i = 0; i < per_thread; ++i) {
                    // The offset names the thread, the page the record's place in it.
                    Warning record = numbered(i, i % 3 == 0 ? info : warn);
                    // Each thread counts from 0, so the message from numbered() would be the same
                    // in all eight and the collector would merge the records. Naming the thread
                    // keeps them distinct.
                    record.message = format("thread {} record {}", t, i);
                    record.offset = t;
                    send(*collector, std::move(record));
                }
            });
        }
        // Joining first makes every send complete before the list is taken.
        for (auto& thread : threads)
            thread.join();

        std::vector<Warning> held = collector->take_warnings();
        ASSERT_EQ(held.size(), c.expected_size);
        bool capped = c.expected_size == c.cap + 1;
        if (capped) {
            EXPECT_EQ(held.back(), expected_limit_record(c.cap));
        }

        // Records past the cap (infos past their half of it) are dropped from
        // then on, so each thread's held records of one level are the start
        // of its own sequence of that level, in order.
        std::array<std::array<std::uint64_t, 2>, thread_count> next{};
        for (auto& levels : next)
            levels = {0, 1};  // the first info, the first warning
        // When capped, the last entry is the limit record, which has no offset and belongs to no
        // thread, so the walk stops before it.
        for (std::size_t i = 0; i + (capped ? 1 : 0) < held.size(); ++i) {
            const Warning& record = held[i];
            // Both checks must stop the test, since the offset is used as an index into `next`
            // right after.
            ASSERT_TRUE(record.offset.has_value());
            ASSERT_LT(*record.offset, thread_count);
            const bool is_info = record.level == info;
            std::uint64_t& expected = next[*record.offset][is_info ? 0 : 1];
            ASSERT_EQ(record.location.page_index, expected) << "thread " << *record.offset;
            // Infos sit at 0, 3, 6 and so on, a step of 3. Warnings sit at 1, 2, 4, 5: from 1 the
            // step is 1, and from 2 it is 2, over the info between them.
            expected += is_info ? 3 : (expected % 3 == 1 ? 1 : 2);
        }
        // Without a cap nothing may be missing at the end of a sequence. The last info is 399 and
        // moves its entry to 402; the last warning is 398 and moves its entry to 400, so both
        // reach at least 400.
        if (!capped) {
            for (const auto& levels : next) {
                EXPECT_GE(levels[0], per_thread);
                EXPECT_GE(levels[1], per_thread);
            }
        }
    }
}

// Logs each call as "<name>.<operation>: <message>" into a shared log.
class RecordingSink final : public DiagnosticsSink {
public:
    // The log is held by reference and must outlive the sink. Several sinks can share one log,
    // which is how the order between them becomes visible.
    RecordingSink(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void warning(Warning record) override { record_call("warning", record); }
    void info(Warning record) override { record_call("info", record); }
    const std::vector<Warning>& received() const { return m_received; }

private:
    void record_call(std::string_view operation, Warning& record) {
        // The message has to be logged before the record is moved away on the next line.
        m_log.push_back(format("{}.{}: {}", m_name, operation, record.message));
        m_received.push_back(std::move(record));
    }

    std::string m_name;
    std::vector<std::string>& m_log;
    std::vector<Warning> m_received;
};

// The order of the shared log proves that the first sink is called before the second, and the
// operation in each entry proves that an info is not passed on as a warning.
TEST(TeeDiagnostics, ForwardsToFirstThenSecondThroughTheSameOperation) {
    struct Case {
        WarningLevel level;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {warn, {"first.warning: record 4", "second.warning: record 4"}},
        {info, {"first.info: record 4", "second.info: record 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.front());
        std::vector<std::string> log;
        auto first = std::make_shared<RecordingSink>("first", log);
        auto second = std::make_shared<RecordingSink>("second", log);
        TeeDiagnostics tee(first, second);

        Warning record = numbered(4, c.level);
        // An optional detail is filled in so that the comparisons below cover it too. A sink that
        // was handed a record already moved from would fail them.
        record.missing_glyph = MissingGlyphDetail{"Helvetica", 0x263A, 17};
        send(tee, record);

        EXPECT_EQ(log, c.log);
        ASSERT_EQ(first->received().size(), 1u);
        ASSERT_EQ(second->received().size(), 1u);
        EXPECT_EQ(first->received()[0], record);
        EXPECT_EQ(second->received()[0], record);
    }
}

// With cap 3, warnings 0 and 1 and info 2 fill the list, info 3 is dropped and warning 4 brings
// the limit record. The same runs through the tee must end the same way, so a first sink that
// discards its records may not change what the second one holds.
TEST(TeeDiagnostics, NullFirstLeavesTheCollectorAsIfAlone) {
    const std::vector<RecordRun> runs = {{2, warn}, {2, info}, {3, warn}};
    DiagnosticsCollector alone(3);
    send_runs(alone, runs);

    auto collector = std::make_shared<DiagnosticsCollector>(3);
    TeeDiagnostics tee(std::make_shared<NullDiagnostics>(), collector);
    send_runs(tee, runs);

    EXPECT_EQ(collector->warnings_snapshot(), alone.warnings_snapshot());
}

}  // namespace diagnostics_test
}  // namespace zarn::core
