#include "app/src/cli/dispatch.h"

#include "app/src/cli/definition.h"
#include "app/src/cli/help.h"
#include "app/src/cli/parser.h"
#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/driver/extract_driver.h"
#include "app/src/driver/generator_commands.h"
#include "app/src/driver/output_file.h"
#include "app/src/driver/render_command.h"
#include "app/src/driver/report_commands.h"
#include "app/src/driver/tables_command.h"
#include "app/src/version.h"
#include "core/src/format.h"
#include "core/src/values.h"

#include <unistd.h>

namespace zarn::app::cli {

namespace {

// Usage lines name the program by the file it was started as.
std::string program_file_name(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty())
        return std::string(program_name);
    const std::string& path = arguments.front();
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the command line asks for JSON error lines. It is read from the
// words themselves, as far as "--", since a usage error leaves no parse:
// "--errors json" or "--errors=json".
bool wants_json_errors(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size() && words[i] != "--"; ++i) {
        if (words[i] == "--errors=json")
            return true;
        if (words[i] == "--errors" && i + 1 < words.size() && words[i + 1] == "json")
            return true;
    }
    return false;
}

// Prints a usage error: the parser's text, or under --errors json one error
// line of the form the driver writes for documents. Status 2 either way.
std::uint8_t usage_error(const ParseExit& exit, bool json_errors) {
    if (json_errors)
        emit_error(ErrorFormat::Json, ErrorCode::InvalidArgument, exit.message, std::nullopt);
    else
        write_stderr(exit.text);
    return 2;
}

// Parses a report format; a refused one is printed after the command's
// prefix and ends the command with status 2.
template <class Run>
std::uint8_t with_report_format(std::string_view prefix, std::string_view text, Run run) {
    auto format = parse_report_format(text);
    if (!format.ok()) {
        write_stderr(core::format("{}: {}\n", prefix, format.error()));
        return 2;
    }
    return run(format.value());
}

// A command whose -o names its own input would truncate that input, while or
// before reading it: refused before anything is opened, with the message and
// status extraction gives.
template <class Run>
std::uint8_t unless_output_is_input(std::string_view prefix, const std::optional<std::string>& output,
                                    const std::string& file, Run run) {
    if (output && *output != "-" && file != "-")
        if (std::optional<std::string> refusal = output_names_an_input(*output, {file})) {
            write_stderr(core::format("{}: {}\n", prefix, *refusal));
            return error_exit_status(ErrorCode::InvalidArgument);
        }
    return run();
}

std::uint8_t fonts_report(const Fonts& fonts) {
    if (fonts.audit)
        return with_report_format("zarn fonts --audit", fonts.format, [&](ReportFormat format) {
            return fonts_audit_command(fonts.file, fonts.password, fonts.output, format);
        });
    return with_report_format("zarn fonts", fonts.format, [&](ReportFormat format) {
        return fonts_command(fonts.file, fonts.password, fonts.output, format, fonts.trace);
    });
}

std::uint8_t run_command(Commands command) {
    return std::visit(
        core::Overloaded{
            [](ExtractArgs& args) -> std::uint8_t {
                auto result = run_extract(std::move(args));
                if (result.ok())
                    return 0;
                const RunFailure& failure = result.error();
                return error_exit_status(failure.code);
            },
            [](Render& render) { return render_command(render); },
            [](Fonts& fonts) {
                return unless_output_is_input("zarn fonts", fonts.output, fonts.file, [&] { return fonts_report(fonts); });
            },
            [](Tables& tables) {
                return unless_output_is_input("zarn tables", tables.output, tables.file,
                                              [&] { return tables_command(tables); });
            },
            [](Inspect& inspect) { return inspect_command(inspect.file, inspect.password, inspect.full); },
            [](Images& images) {
                return unless_output_is_input("zarn images", images.output, images.file, [&] {
                    return with_report_format("zarn images", images.format, [&](ReportFormat format) {
                        return images_command(images.file, images.password, images.output, format, images.extract);
                    });
                });
            },
            [](Metadata& metadata) {
                return unless_output_is_input("zarn metadata", metadata.output, metadata.file, [&] {
                    return with_report_format("zarn metadata", metadata.format, [&](ReportFormat format) {
                        return metadata_command(metadata.file, metadata.password, metadata.output, format);
                    });
                });
            },
            [](Completions& completions) { return completions_command(completions.shell); },
            [](Mangen&) { return mangen_command(); },
            [](Features& features) {
                // --json predates --format and never looks at its text.
                if (features.json)
                    return features_command(features.output, ReportFormat::Json);
                return with_report_format("zarn features", features.format, [&](ReportFormat format) {
                    return features_command(features.output, format);
                });
            },
        },
        command);
}

}  // namespace

std::uint8_t cli_main(const std::vector<std::string>& arguments) {
    const std::string program = program_file_name(arguments);
    std::vector<std::string> rest(arguments.empty() ? arguments.begin() : arguments.begin() + 1, arguments.end());
    ParseResult parsed;
    {
        // Most runs name files only: the outline parses them alike, and
        // whatever else it meets (a subcommand, help, a usage error) is
        // parsed again against the whole definition for its texts.
        CommandSpec outline = build_cli_outline();
        parsed = parse_command_line(outline, program, rest);
    }
    if (parsed.exit || parsed.matches->subcommand_name()) {
        CommandSpec definition = build_cli_command();
        parsed = parse_command_line(definition, program, rest);
    }
    const bool json_errors = wants_json_errors(rest);
    if (parsed.exit) {
        const ParseExit& exit = *parsed.exit;
        if (exit.to_stderr)
            return usage_error(exit, json_errors);
        [[maybe_unused]] auto ignored =
            write_all_fd(exit.to_stderr ? STDERR_FILENO : STDOUT_FILENO, exit.text, "writing help");
        return std::uint8_t(exit.status);
    }
    Matches& matches = *parsed.matches;

    core::Result<Commands> command = core::Error("no command");
    if (const std::string* name = matches.subcommand_name()) {
        std::unique_ptr<Matches> sub = matches.take_subcommand();
        command = sub ? command_from_matches(*name, *sub) : core::Error(core::format("unknown subcommand '{}'", *name));
    } else {
        auto args = extract_args_from_matches(matches);
        if (args.ok())
            command = Commands{std::move(args).value()};
        else
            command = std::move(args).error();
    }
    if (!command.ok()) {
        // The definition always supplies what the records need, so this is
        // reported like a usage error against a fresh definition.
        CommandSpec definition = build_cli_command();
        return usage_error(usage_error_exit(definition, {}, program, command.error().text()), json_errors);
    }
    return run_command(std::move(command).value());
}

}  // namespace zarn::app::cli
