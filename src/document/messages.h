// src/document/messages.h: numbered string-table messages shown to the user, formatted with checked arguments.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/user_interaction.h"
#include "resources/string_table.h"

namespace vexa {

/// What a message shows in place of a number the string table does not hold.
inline constexpr const char* kMessageNotFound = "<Internal error: String not found>";

/// One printf argument together with its type. The message functions capture their arguments as
/// these, so that a table text (a printf format known only at run time) is checked against them.
/// Accepted: integers (not bool), floating-point numbers, C strings and std::string/std::string_view.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Text };

    template <std::signed_integral T>
        requires(!std::same_as<T, bool>)
    FormatArg(T value) : kind_(Kind::Signed), signed_(value) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    FormatArg(T value) : kind_(Kind::Unsigned), unsigned_(value) {}
    FormatArg(double value) : kind_(Kind::Double), double_(value) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : ""), nullText_(text == nullptr) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}

    FormatArg(bool) = delete;
    FormatArg(std::nullptr_t) = delete;
    template <typename T>
    FormatArg(const T*) = delete;  // only character strings may be passed by pointer

    [[nodiscard]] Kind GetKind() const { return kind_; }
    [[nodiscard]] bool IsInteger() const { return kind_ == Kind::Signed || kind_ == Kind::Unsigned; }
    /// The integer value (an unsigned value reinterpreted); 0 for other kinds.
    [[nodiscard]] long long Signed() const;
    /// The integer value as unsigned (a signed value reinterpreted); 0 for other kinds.
    [[nodiscard]] unsigned long long Unsigned() const;
    [[nodiscard]] double Double() const { return double_; }
    /// The text; "(null)" for a null C string.
    [[nodiscard]] std::string_view Text() const { return nullText_ ? std::string_view("(null)") : text_; }

private:
    Kind kind_;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    double double_ = 0.0;
    std::string_view text_;
    bool nullText_ = false;
};

/// A fault found while formatting: a conversion that does not fit its argument, a missing or an
/// unused argument, or a conversion the formatter refuses (%n, %p, a '%' at the end, ...).
struct FormatProblem {
    std::string format;     // the whole format
    std::size_t offset = 0; // where the conversion starts in it (the format's size for unused arguments)
    std::string what;       // short description
};

using FormatProblemHook = std::function<void(const FormatProblem&)>;

/// Installs |hook| to receive every format problem and answers the previous hook. An empty hook
/// restores the default, which writes one line per problem to standard error.
FormatProblemHook SetFormatProblemHook(FormatProblemHook hook);

/// How a conversion that cannot be rendered shows in the text: "<?%d?>" around the conversion.
inline constexpr std::string_view kFormatMarkerOpen = "<?";
inline constexpr std::string_view kFormatMarkerClose = "?>";

/// Renders the printf |format| with |args|. Every conversion is checked against its argument's
/// type (d i u o x X c: an integer; f F e E g G a A: a floating-point number; s: a text; %%: '%').
/// Flags, width, precision (also '*', which takes an integer argument) and length modifiers are
/// honoured. A conversion that cannot be rendered shows as a marker and is reported to the hook;
/// arguments left over are reported too. The format itself is never handed to the C library.
[[nodiscard]] std::string FormatMessageArgs(std::string_view format, std::span<const FormatArg> args);

/// FormatMessageArgs with the arguments captured from the call.
template <typename... Args>
[[nodiscard]] std::string FormatMessageText(std::string_view format, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> captured{FormatArg(args)...};
    return FormatMessageArgs(format, captured);
}

/// The text of message |messageNo| formatted with |args|: for a positive number "Vexa Error #n", an
/// empty line and table entry n; for a negative number table entry -n alone. The unformatted text is
/// cut to kMessageBufferSize - 1 characters first. kMessageNotFound (unformatted) when the table has
/// no such entry.
[[nodiscard]] std::string ComposeMessageText(int messageNo, std::span<const FormatArg> args);

/// Shows message |messageNo| (see ComposeMessageText) formatted with |args|, captioned with
/// string-table entry |captionNo|, after a beep. A null |ui| shows the box without an owner
/// (the program-wide interaction); answers the button pressed, Answer::None when nothing could be shown.
Answer DisplayErrorMessageArgs(UserInteraction* ui, int messageNo, int captionNo, MessageStyle style,
                               std::span<const FormatArg> args);

/// As DisplayErrorMessageArgs with the caption given as text.
Answer DisplayErrorMessageCaptionArgs(UserInteraction* ui, int messageNo, std::string_view caption,
                                      MessageStyle style, std::span<const FormatArg> args);

/// Shows the caller's printf |format| (not a table entry) formatted with |args|, captioned with
/// string-table entry |captionNo|, after a beep. Owner rule and answer as DisplayErrorMessageArgs.
Answer DisplayMessageArgs(UserInteraction* ui, std::string_view format, int captionNo, MessageStyle style,
                          std::span<const FormatArg> args);

/// Message |messageNo| with printf arguments: "Vexa Error #n" and an empty line before table entry n
/// when positive, entry -n alone when negative; caption from the table. Answers the button pressed.
template <typename... Args>
Answer DisplayErrorMessage(UserInteraction* ui, int messageNo, int captionNo, MessageStyle style,
                           const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> captured{FormatArg(args)...};
    return DisplayErrorMessageArgs(ui, messageNo, captionNo, style, captured);
}

/// DisplayErrorMessage with a literal caption.
template <typename... Args>
Answer DisplayErrorMessageCaption(UserInteraction* ui, int messageNo, std::string_view caption, MessageStyle style,
                                  const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> captured{FormatArg(args)...};
    return DisplayErrorMessageCaptionArgs(ui, messageNo, caption, style, captured);
}

/// A message whose printf format is the caller's own (user texts go in as %s arguments, never as
/// the format), with a caption from the table.
template <typename... Args>
Answer DisplayMessage(UserInteraction* ui, std::string_view format, int captionNo, MessageStyle style,
                      const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> captured{FormatArg(args)...};
    return DisplayMessageArgs(ui, format, captionNo, style, captured);
}

}  // namespace vexa
