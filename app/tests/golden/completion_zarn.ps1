# PowerShell completion for zarn.
# Load it with a dot (. ./zarn.ps1), or add it to $PROFILE.

Register-ArgumentCompleter -Native -CommandName 'zarn' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    $current = "$wordToComplete"
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.ToString() })
    $cmd = 'zarn'
    $pending = ''
    $seen = $false
    $npos = 0
    $ended = $false

    # Follow the words before the cursor into the innermost subcommand,
    # stepping over option values. $seen tells whether that command has an
    # argument yet, $npos counts its positional arguments and $ended is set
    # after "--". A lone "-" (standard input) is positional.
    for ($i = 1; $i -lt $words.Count; $i++) {
        $word = $words[$i]
        if ($pending -ne '') {
            $pending = ''
            continue
        }
        if ($ended) {
            $npos++
            continue
        }
        if ($word -ceq '--') {
            $ended = $true
            continue
        }
        if ($cmd -ceq 'zarn') {
            if ($word -cin @('--out', '-O', '--chunk-size', '--pages', '-p', '--hook', '--max-file-size', '--output', '-o', '--jobs', '--processes')) {
                $pending = $word
                $seen = $true
            } elseif ($word.StartsWith('-') -and $word -ne '-') {
                $seen = $true
            } elseif (-not $seen -and ($word -cin @('render', 'help'))) {
                $cmd = $cmd + ' ' + $word
                $seen = $false
                $npos = 0
            } else {
                $seen = $true
                $npos++
            }
        } elseif ($cmd -ceq 'zarn render') {
            if ($word -cin @('--output', '-o', '--dpi')) {
                $pending = $word
                $seen = $true
            } elseif ($word.StartsWith('-') -and $word -ne '-') {
                $seen = $true
            } else {
                $seen = $true
                $npos++
            }
        } elseif ($cmd -ceq 'zarn help') {
            if ($word.StartsWith('-') -and $word -ne '-') {
                $seen = $true
            } else {
                $seen = $true
                $npos++
            }
        }
    }

    $results = [System.Collections.Generic.List[System.Management.Automation.CompletionResult]]::new()
    # PowerShell does not narrow a native command's candidates by the word
    # under the cursor; keep those that start with it, case-sensitively.
    $offer = {
        param([string]$text, [string]$tip, [string]$kind)
        if ($text.StartsWith($current, [System.StringComparison]::Ordinal)) {
            $results.Add([System.Management.Automation.CompletionResult]::new($text, $text, $kind, $tip))
        }
    }
    $files = {
        foreach ($result in [System.Management.Automation.CompletionCompleters]::CompleteFilename($current)) {
            $results.Add($result)
        }
    }

    if ($cmd -ceq 'zarn') {
        if ($pending -cin @('--out', '-O')) {
            & $offer 'text' 'Plain text (default)' 'ParameterValue'
            & $offer 'json' 'Full document JSON' 'ParameterValue'
            & $offer 'md' 'Markdown' 'ParameterValue'
        } elseif ($pending -cin @('--output', '-o')) {
            & $files
        } elseif ($pending -ne '') {
            # A number or free text: nothing to offer.
        } elseif (-not $ended -and $current.StartsWith('-')) {
            & $offer '--out' 'Output mode' 'ParameterName'
            & $offer '-O' 'Output mode' 'ParameterName'
            & $offer '--chunk-size' 'Chunk size in characters' 'ParameterName'
            & $offer '--pages' 'Page range (e.g. "1-5", "3,7")' 'ParameterName'
            & $offer '-p' 'Page range (e.g. "1-5", "3,7")' 'ParameterName'
            & $offer '--hook' 'Post-processing hook, run as `sh -c ''$HOOK''` (repeatable)' 'ParameterName'
            & $offer '--max-file-size' 'Largest file to open (e.g. 256mb)' 'ParameterName'
            & $offer '--output' 'Output file' 'ParameterName'
            & $offer '-o' 'Output file' 'ParameterName'
            & $offer '--pretty' 'Pretty-print JSON' 'ParameterName'
            & $offer '--verbose' 'Show warnings on stderr' 'ParameterName'
            & $offer '-v' 'Show warnings on stderr' 'ParameterName'
            & $offer '--jobs' 'Worker threads' 'ParameterName'
            & $offer '--processes' 'Worker processes' 'ParameterName'
            & $offer '--help' 'Print help' 'ParameterName'
            & $offer '-h' 'Print help' 'ParameterName'
            & $offer '--version' 'Print version' 'ParameterName'
            & $offer '-V' 'Print version' 'ParameterName'
        } else {
            if (-not $ended -and -not $seen) {
                & $offer 'render' 'Render pages to images' 'ParameterValue'
                & $offer 'help' 'Print the help of the program or of one of its subcommands' 'ParameterValue'
            }
            if ($npos -ge 0) {
                & $files
            }
        }
    } elseif ($cmd -ceq 'zarn render') {
        if ($pending -cin @('--output', '-o')) {
            & $files
        } elseif ($pending -ne '') {
            # A number or free text: nothing to offer.
        } elseif (-not $ended -and $current.StartsWith('-')) {
            & $offer '--output' 'Output directory. Created if missing' 'ParameterName'
            & $offer '-o' 'Output directory. Created if missing' 'ParameterName'
            & $offer '--dpi' 'Render DPI' 'ParameterName'
            & $offer '--help' 'Print help' 'ParameterName'
            & $offer '-h' 'Print help' 'ParameterName'
        } else {
            if ($npos -eq 0) {
                & $files
            }
        }
    } elseif ($cmd -ceq 'zarn help') {
        if ($npos -eq 0) {
            & $offer 'render' 'Render pages to images' 'ParameterValue'
        }
    }
    $results
}
