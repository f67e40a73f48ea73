// The engine-wide error: its description becomes a page's failure text.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ce {

class EngineError : public std::runtime_error {
public:
    enum class Kind { modelMissing, unreadableInput, modelOutput, imageConversion, textRecognition, inputTooLarge, pageTooComplex };

    static EngineError modelMissing(const std::string& path);
    // `reason`, when given, says why in a few words and follows the text after ": ".
    static EngineError unreadableInput(const std::filesystem::path& url, const std::string& reason = "");
    // An image that declares more pixels than the engine decodes; `reason` says how many.
    static EngineError inputTooLarge(const std::filesystem::path& url, const std::string& reason = "");
    static EngineError modelOutput(const std::string& detail);
    static EngineError imageConversion();
    // Text recognition could not run (missing language data, a failed recogniser).
    static EngineError textRecognition(const std::string& detail);
    // A page that asks for more drawing than one page may (pageNumber counts from 1).
    static EngineError pageTooComplex(int pageNumber, long long drawingBudget);

    Kind kind() const { return kind_; }
    // The payload: model path, input path or detail; empty for imageConversion.
    const std::string& detail() const { return detail_; }
    // Why the input cannot be read or is too large, in a few words without the path; ""
    // when nothing more is known.
    const std::string& reason() const { return reason_; }
    std::string description() const { return what(); }

private:
    EngineError(Kind kind, std::string detail, const std::string& text, std::string reason = "");
    Kind kind_;
    std::string detail_;
    std::string reason_;
};

}  // namespace ce
