/*
 * Drives a document's hooks from start to final join. start_hooks spawns them in spec order and
 * sorts them by the phase their handshakes set; run_hooks then walks the phases, giving hooks that
 * need the document one request each and the others a request per page. Answers are merged into
 * the document as they arrive, while the page texts are taken once before the first phase, so the
 * word test and later requests work from those earlier texts. Each hook's dead flag and one shared
 * tally carry failures across pages and phases and decide the run's result.
 */
#include "app/src/hooks/hook_runner.h"

#include "app/src/hooks/hook_message.h"
#include "app/src/hooks/page_images.h"
#include "app/src/hooks/requests.h"
#include "app/src/hooks/response.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace zarn::app {

namespace {

bool needs(const HookProcess& hook, HookNeed need) {
    return std::find(hook.needs.begin(), hook.needs.end(), need) != hook.needs.end();
}

// Dividing the maximum by `a` finds an overflow before it happens; the test for zero keeps that
// division defined.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

// Attempts and failures of the run's hook invocations.
struct Tally {
    // Counts failures too, so the run failed as a whole exactly when both numbers are equal and
    // not zero.
    std::uint64_t attempts = 0;
    std::uint64_t failures = 0;

    void success() { ++attempts; }
    void failure() {
        ++attempts;
        ++failures;
    }
};

// A hook that will get no further requests.
void retire(HookProcess& hook, bool kill) {
    // The flag makes every later turn of this hook count as a failure without a request. Without
    // `kill`, a process still running stays until the end of run_hooks.
    hook.dead = true;
    close_hook_stdin(hook);
    if (kill)
        kill_hook_process(hook.child);
}

// Sends one request for the whole document and waits for one answer, with 0 standing in for the
// page number in messages. A hook already dead still adds a failure to the tally.
void run_document_hook(HookProcess& hook, core::Document& document, const std::optional<std::filesystem::path>& images,
                       std::uint64_t num_pages, std::uint64_t timeout, Tally& tally) {
    if (hook.dead) {
        tally.failure();
        return;
    }
    if (hook_process_exited(hook)) {
        print_hook_message(core::format("hook {}: process exited unexpectedly before document request", hook.name));
        retire(hook, false);
        tally.failure();
        return;
    }
    auto sent = send_hook_message(hook, build_document_request(document, images, num_pages), timeout);
    if (!sent.ok()) {
        print_hook_message(core::format("hook {}: failed to send document request: {}", hook.name, sent.error().text()));
        retire(hook, true);
        tally.failure();
        return;
    }
    HookReply reply = read_hook_response(hook, 0, timeout);
    if (JsonValue* value = std::get_if<JsonValue>(&reply)) {
        hook.consecutive_invalid = 0;
        apply_document_response(document, *value);
        tally.success();
        return;
    }
    // Answers are paired with requests by order alone, so a hook that timed out must not be asked
    // again: its late line would pass for the next answer. Invalid JSON keeps the pairing intact,
    // and its count stops at 255 rather than wrapping.
    if (std::holds_alternative<HookTimedOut>(reply))
        retire(hook, true);
    else if (std::holds_alternative<HookClosed>(reply))
        retire(hook, false);
    else if (hook.consecutive_invalid < std::numeric_limits<std::uint8_t>::max())
        ++hook.consecutive_invalid;  // document hooks are never killed for it
    tally.failure();
}

// What one page hook's turn on a page leads to.
enum class Turn { Next, SkipPage };

constexpr std::uint8_t max_consecutive_invalid = 3;

// Gives one hook its turn on one page. SkipPage comes back when the hook is found gone before or
// while sending, and the phase's later hooks then miss this page; on the next page the dead hook
// yields Next, so they are asked again.
Turn run_page_hook(HookProcess& hook, std::uint64_t page, core::Document& document,
                   const std::optional<std::filesystem::path>& images, const std::vector<std::string>& page_texts,
                   JsonArray& carried, const HookConfig& config, Tally& tally) {
    if (hook.dead) {
        tally.failure();
        return Turn::Next;
    }
    if (hook_process_exited(hook)) {
        print_hook_message(core::format("hook {}: process exited unexpectedly, skipping remaining pages", hook.name));
        retire(hook, false);
        tally.failure();
        return Turn::SkipPage;
    }
    // No request means there is nothing to ask this hook about the page; the turn passes without
    // counting as an attempt.
    std::optional<JsonValue> request =
        build_page_request(hook.name, hook.needs, page, images, document, page_texts, carried, config.dpi);
    if (!request)
        return Turn::Next;
    auto sent = send_hook_message(hook, *request, config.page_timeout_secs);
    if (!sent.ok()) {
        print_hook_message(
            core::format("hook {}: failed to send page {} request: {}", hook.name, page, sent.error().text()));
        retire(hook, true);
        tally.failure();
        return Turn::SkipPage;
    }
    HookReply reply = read_hook_response(hook, page, config.page_timeout_secs);
    if (JsonValue* value = std::get_if<JsonValue>(&reply)) {
        hook.consecutive_invalid = 0;
        // An answer with a "spans" array replaces the carried spans for the next hook on this
        // page, it does not add to them. An answer of another shape leaves the earlier spans in
        // place.
        if (const auto* object = std::get_if<JsonObject>(&value->value))
            if (const JsonValue* spans = object->find("spans"))
                if (const auto* array = std::get_if<JsonArray>(&spans->value))
                    carried = *array;
        apply_hook_response(document, *value, page);
        tally.success();
        return Turn::Next;
    }
    if (std::holds_alternative<HookTimedOut>(reply)) {
        retire(hook, true);
    } else if (std::holds_alternative<HookClosed>(reply)) {
        // Counts before comparing: the first and second invalid answers in a row are tolerated,
        // the third kills the hook. A valid answer in between sets the count back to 0.
        retire(hook, false);
    } else if (++hook.consecutive_invalid >= max_consecutive_invalid) {
        print_hook_message(
            core::format("hook {}: {} consecutive invalid responses, killing hook", hook.name, max_consecutive_invalid));
        retire(hook, true);
    }
    tally.failure();
    return Turn::Next;
}

}  // namespace

// Counts the steps from white space into a word, so runs of spaces and blank ends add nothing: "
// ab  c " gives 2. next_code_point moves `position` on.
std::uint64_t count_words(std::string_view text) {
    std::uint64_t words = 0;
    bool in_word = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const bool space = core::is_white_space(core::next_code_point(text, position));
        if (!space && !in_word)
            ++words;
        in_word = !space;
    }
    return words;
}

// The pointers lead into runner.hooks and hold only while that vector is neither resized nor
// reordered.
std::vector<HookProcess*> hooks_in_phase(HookRunner& runner, HookPhase phase) {
    std::vector<HookProcess*> hooks;
    for (HookProcess& hook : runner.hooks)
        if (hook.phase == phase)
            hooks.push_back(&hook);
    return hooks;
}

core::Result<HookRunner> start_hooks(std::span<const HookSpec> specs, const HookConfig& config) {
    if (config.page_timeout_secs == 0)
        return core::Error("page_timeout_secs must be > 0 (a zero timeout would immediately kill all hooks)");
    HookRunner runner;
    runner.config = config;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const HookSpec& spec = specs[i];
        // An empty program is turned into an error here, so that it takes the same clean-up path
        // as a failed spawn.
        core::Result<HookProcess> started = spec.program.empty()
                                                ? core::Result<HookProcess>(core::Error("hook command is empty")
                                                                                .with_context("validating hook spec"))
                                                : spawn_hook(spec, config.handshake_timeout_secs);
        if (!started.ok()) {
            // The hooks already running are not left behind.
            shutdown_hooks(runner);
            if (spec.program.empty())
                return std::move(started).error();
            // The number counts from 0: the second spec is reported as #1.
            return std::move(started).error().with_context(core::format("spawning hook #{} ({})", i, spec.program));
        }
        runner.hooks.push_back(std::move(started).value());
    }
    // Sorting has to wait until all are started, since the handshake sets the phase. Stability
    // keeps spec order within a phase, which decides whose spans are carried to whom.
    std::stable_sort(runner.hooks.begin(), runner.hooks.end(),
                     [](const HookProcess& a, const HookProcess& b) { return a.phase < b.phase; });
    return runner;
}

core::Result<void> run_hooks(HookRunner& runner, core::Document& document,
                             const std::optional<std::filesystem::path>& image_dir) {
    // Returns with the hooks still running; shutdown_hooks ends them.
    if (document.metadata.page_count == 0)
        return {};
    const HookConfig& config = runner.config;

    // Page images are rendered as requests need them, into a directory
    // made here that goes on every way out of the run. A hook dead since
    // its handshake is asked nothing: pages are not rendered for it.
    std::optional<std::filesystem::path> images = image_dir;
    const bool any_needs_images = std::any_of(runner.hooks.begin(), runner.hooks.end(), [](const HookProcess& hook) {
        return !hook.dead && needs(hook, HookNeed::Image);
    });
    // Declared before the renderer, which keeps a reference to it, so the renderer is destroyed
    // first. If the directory cannot be made, the run goes on without images.
    std::optional<PageImageDir> own_images = !images && any_needs_images ? make_page_image_dir() : std::nullopt;
    std::optional<PageImageRenderer> renderer;
    if (own_images) {
        images = own_images->path();
        renderer.emplace(document, config.dpi, *own_images);
    }
    auto any_alive_needs_images = [](const std::vector<HookProcess*>& hooks) {
        return std::any_of(hooks.begin(), hooks.end(),
                           [](const HookProcess* hook) { return !hook->dead && needs(*hook, HookNeed::Image); });
    };

    std::vector<std::string> page_texts = page_texts_for_hooks(document);
    // Covers whichever is larger, and the resize makes every page index valid: 5 pages with 3
    // texts give two empty texts, which count 0 words.
    const std::uint64_t num_pages = std::max<std::uint64_t>(document.metadata.page_count, page_texts.size());
    page_texts.resize(num_pages);
    // The whole-document wait grows with the pages: 60 s a page over 20 pages allows 1200 s.
    const std::uint64_t document_timeout = saturating_mul(config.page_timeout_secs, std::max<std::uint64_t>(num_pages, 1));
    // With min_words at 0 the test below would skip every page, as any count is at least 0; here
    // it means the opposite, send all.
    const bool send_all = config.min_words == 0 || config.ocr_all;
    Tally tally;

    for (HookPhase phase : {HookPhase::Ocr, HookPhase::Layout, HookPhase::Annotate}) {
        std::vector<HookProcess*> document_hooks;
        std::vector<HookProcess*> page_hooks;
        for (HookProcess* hook : hooks_in_phase(runner, phase))
            (needs(*hook, HookNeed::Document) ? document_hooks : page_hooks).push_back(hook);
        // A document hook is handed the directory, so it holds every page.
        if (renderer && any_alive_needs_images(document_hooks))
            renderer->render_all();
        for (HookProcess* hook : document_hooks)
            run_document_hook(*hook, document, images, num_pages, document_timeout, tally);
        if (page_hooks.empty())
            continue;
        JsonArray carried;
        for (std::uint64_t page = 0; page < num_pages; ++page) {
            // With min_words at 10, a page of 9 words goes to the OCR hooks and one of 10 does
            // not. Later phases get every page.
            if (!send_all && phase == HookPhase::Ocr && count_words(page_texts[page]) >= config.min_words)
                continue;
            carried.clear();
            // The page's image exists from just before its first request
            // until its answers are merged.
            if (renderer && any_alive_needs_images(page_hooks))
                renderer->render(page);
            for (HookProcess* hook : page_hooks)
                if (run_page_hook(*hook, page, document, images, page_texts, carried, config, tally) ==
                    Turn::SkipPage)
                    break;
            if (renderer)
                renderer->release(page);
        }
    }

    bool panicked = false;
    // Killing comes before joining, so the readers are not left waiting on a live hook. Every hook
    // is joined before an error is returned.
    for (HookProcess& hook : runner.hooks) {
        close_hook_stdin(hook);
        kill_hook_process(hook.child);
        for (const std::string& failure : join_hook_readers(hook)) {
            print_hook_message(failure);
            panicked = true;
        }
    }
    if (panicked)
        return core::Error("hook reader thread panicked (possible data loss)");
    // A run in which nothing was asked is no failure, and a single success is enough to pass.
    if (tally.attempts > 0 && tally.failures == tally.attempts)
        return core::Error("all hook invocations failed");
    return {};
}

void shutdown_hooks(HookRunner& runner) { shutdown_hook_processes(runner.hooks); }

}  // namespace zarn::app
