/*
 * Builds EngineError values. Each factory picks a Kind, keeps a payload in detail, and composes
 * the text passed to std::runtime_error. A non-empty reason is appended after ": " and is also
 * kept apart for callers that want it without the path.
 */
#include "core/EngineError.h"

namespace ce {

EngineError::EngineError(Kind kind, std::string detail, const std::string& text, std::string reason)
    : std::runtime_error(reason.empty() ? text : text + ": " + reason),
      kind_(kind),
      detail_(std::move(detail)),
      reason_(std::move(reason)) {}

EngineError EngineError::modelMissing(const std::string& path) {
    return {Kind::modelMissing, path, "model not found: " + path};
}

EngineError EngineError::unreadableInput(const std::filesystem::path& url, const std::string& reason) {
    // unreadableInput("/a/b.png", "not a PNG") gives the text "cannot read input: /a/b.png: not a
    // PNG" and the detail "/a/b.png".
    return {Kind::unreadableInput, url.string(), "cannot read input: " + url.string(), reason};
}

EngineError EngineError::inputTooLarge(const std::filesystem::path& url, const std::string& reason) {
    return {Kind::inputTooLarge, url.string(), "image too large to convert: " + url.string(), reason};
}

EngineError EngineError::modelOutput(const std::string& detail) {
    return {Kind::modelOutput, detail, "unexpected model output: " + detail};
}

EngineError EngineError::imageConversion() {
    return {Kind::imageConversion, "", "image conversion failed"};
}

EngineError EngineError::textRecognition(const std::string& detail) {
    return {Kind::textRecognition, detail, "text recognition failed: " + detail};
}

EngineError EngineError::pageTooComplex(int pageNumber, long long drawingBudget) {
    const std::string page = "page " + std::to_string(pageNumber);
    // pageTooComplex(3, 200000) gives the detail "page 3" and the text "page 3 is too complex to
    // convert: it draws more than 200000 shapes, texts and pictures".
    return {Kind::pageTooComplex, page,
            page + " is too complex to convert: it draws more than " + std::to_string(drawingBudget) +
                " shapes, texts and pictures"};
}

}  // namespace ce
