/*
 * Maps how a conversion ended to the process exit code and to the line that reports it; both take
 * the same optional outcome, and the line quotes the code from ExitCodeFor, so the two always
 * agree.
 */
#include "app/ExitStatus.h"

int ExitCodeFor(std::optional<ConversionOutcome> outcome) {
    // No outcome means nothing was converted, which counts as success.
    if (!outcome) return 0;
    switch (*outcome) {
        case ConversionOutcome::Completed:
            return 0;
        case ConversionOutcome::CompletedWithReadErrors:
            return 3;
        case ConversionOutcome::OutputSkipped:
            return 2;
        case ConversionOutcome::Aborted:
        case ConversionOutcome::Failed:
            return 1;
    }
    // Reached only for a value outside the listed outcomes.
    return 1;
}

std::string ExitLine(std::optional<ConversionOutcome> outcome) {
    const char* meaning = "nothing to convert";
    if (outcome) {
        switch (*outcome) {
            case ConversionOutcome::Completed:
                meaning = "every output completed";
                break;
            case ConversionOutcome::CompletedWithReadErrors:
                meaning = "completed, but unreadable input bytes were skipped";
                break;
            case ConversionOutcome::OutputSkipped:
                meaning = "an existing output was kept (not overwritten)";
                break;
            case ConversionOutcome::Aborted:
                meaning = "the conversion was aborted";
                break;
            case ConversionOutcome::Failed:
                meaning = "the conversion failed";
                break;
        }
    }
    // OutputSkipped gives "packwright: exit code 2: an existing output was kept (not
    // overwritten)".
    return "packwright: exit code " + std::to_string(ExitCodeFor(outcome)) + ": " + meaning;
}
