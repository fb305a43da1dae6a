/*
 * Opens streams from names that may carry prefixes. OpenFileStream walks the prefix run, keeps the
 * last window and notes any ofd prefix. It then opens either the path after the prefixes or what
 * PromptForFile returns. PromptForFile turns the first ofd prefix's arguments (title, pattern,
 * options) into settings for the dialog from CreateOpenDialog. AnswerPrompt splits the user's
 * choice into one name per file.
 */
#include "streams/OpenByName.h"

#include "foundation/XStringList.h"
#include "streams/NamePrefixes.h"
#include "streams/XOpenDialog.h"

std::unique_ptr<WinAPIFileStream> OpenFileStream(const XString& name, uint32_t mode,
                                                 uint32_t flags) {
    // A name that does not start with a prefix is opened as it stands.
    if (PrefixLength(name, 0, true) == 0)
        return std::make_unique<WinAPIFileStream>(name, mode, flags);
    uint64_t start = 0;
    uint64_t trim = 0;
    bool window = false;
    bool prompt = false;
    uint32_t pos = 0;
    while (uint32_t length = PrefixLength(name, pos, true)) {
        // The window is tried first, so its empty-keyword prefix is never taken for a prompt.
        // Prefixes with other keywords only advance pos.
        if (ParseRangePrefix(name, &start, &trim, pos) != 0)
            window = true;  // a later window replaces an earlier one
        else if (IsPromptPrefix(name, pos))
            prompt = true;
        pos += length;
    }
    // With a prompt, the path is the dialog's answer: empty on cancel, or several "|"-joined names
    // after a multiple selection.
    XString path = prompt ? PromptForFile(name) : name.Substr(pos);
    auto stream = std::make_unique<WinAPIFileStream>(path, mode, flags);
    // A stream that did not open keeps its open error rather than one from the window.
    if (window && stream->IsOpen() != nullptr) {
        stream->SetStart(start);
        stream->SetTrim(trim);
    }
    return stream;
}

XString PromptForFile(const XString& name) {
    uint32_t prefix = FindPromptPrefix(name);
    if (prefix == XString::npos) return XString();
    std::unique_ptr<XOpenDialog> dialog = CreateOpenDialog();
    if (!dialog) return XString();  // nobody can ask: the same as cancelling
    XString path = PathWithoutPrefixes(name);
    // Example: "\\#\ofd(T,*.mpg,m)" at 0 is 18 characters long. Its '(' is at 7, so argsStart is 8
    // and argsEnd is 17, the ')', which leaves "T,*.mpg,m".
    uint32_t argsStart = name.Find(u'(', prefix + 4) + 1;
    uint32_t argsEnd = prefix + PrefixLength(name, prefix, true) - 1;
    XStringList parts;
    parts.Slice(name, u',', false, argsStart, argsEnd - argsStart);
    const XString* title = parts.At(0);
    const XString* pattern = parts.At(1);
    const XString* options = parts.At(2);
    if (title != nullptr) dialog->SetTitle(*title);
    if (options != nullptr) {
        for (char16_t letter : *options) {
            if (letter == u'm') dialog->AddOption(XOpenDialog::kAllowMultiSelect);
        }
    }
    // The filter is a list of label|pattern pairs. Pattern "*.mpg" gives "*.mpg|*.mpg|*.*|*.*|",
    // and an empty or missing pattern gives only the all-files pair.
    XString filter = pattern != nullptr && !pattern->empty()
                         ? XString::Formatted(u"%s|%s|*.*|*.*|", *pattern, *pattern)
                         : XString(u"*.*|*.*|");
    dialog->SetFilter(filter);
    // The path after the prefixes presets the dialog's file name and folder.
    dialog->SetFileName(path.FileName());
    XString folder = path;
    folder.RemoveFileName();
    dialog->SetInitialDir(folder);
    return dialog->Execute() ? dialog->GetFiles() : XString();
}

std::vector<XString> AnswerPrompt(const XString& name) {
    if (FindPromptPrefix(name) == XString::npos) return {name};
    XString otherPrefixes;
    uint32_t pos = 0;
    while (uint32_t length = PrefixLength(name, pos, true)) {
        // Every ofd prefix is dropped, and the other prefixes are kept in order so they lead each
        // chosen file.
        if (!IsPromptPrefix(name, pos)) otherPrefixes += name.Substr(pos, length);
        pos += length;
    }
    XStringList picked;
    picked.Slice(PromptForFile(name), u'|');
    std::vector<XString> names;
    for (uint32_t i = 0; i < picked.Count(); ++i) {
        const XString* file = picked.At(i);
        // Empty pieces of the "|"-joined answer are skipped, so a cancelled prompt gives an empty
        // list.
        if (file != nullptr && !file->empty()) names.push_back(otherPrefixes + *file);
    }
    return names;
}
