// src/document/messages.cpp: the checked printf interpreter and the numbered message boxes.
#include "document/messages.h"

#include <climits>
#include <cstdio>
#include <utility>

#include "platform/text_format.h"

namespace vexa {

long long FormatArg::Signed() const
{
    if (kind_ == Kind::Signed)
        return signed_;
    return kind_ == Kind::Unsigned ? static_cast<long long>(unsigned_) : 0;
}

unsigned long long FormatArg::Unsigned() const
{
    if (kind_ == Kind::Unsigned)
        return unsigned_;
    return kind_ == Kind::Signed ? static_cast<unsigned long long>(signed_) : 0;
}

namespace {

// Width and precision beyond this are refused: no table text needs them, and a huge one from a
// corrupt text must not make a huge string.
constexpr int kMaxFieldSize = 4096;

FormatProblemHook& InstalledHook()
{
    static FormatProblemHook hook;
    return hook;
}

void Report(std::string_view format, std::size_t offset, std::string what)
{
    const FormatProblem problem{std::string(format), offset, std::move(what)};
    if (const FormatProblemHook& hook = InstalledHook()) {
        hook(problem);
        return;
    }
    std::fprintf(stderr, "vexa: message format problem at %zu (%s) in \"%s\"\n", problem.offset,
                 problem.what.c_str(), problem.format.c_str());
}

// One printf directive (%, flags, width, precision, length, conversion), as read from the format.
struct Conversion {
    std::size_t begin = 0;  // offset of '%'
    std::size_t end = 0;    // one past the conversion character
    std::string flags;
    int width = -1;         // -1: none
    int precision = -1;     // -1: none
    std::string length;     // "", "hh", "h", "l", "ll", "j", "z", "t", "L"
    char type = 0;          // 0: the format ended inside the directive
    std::string problem;    // set when the directive itself is refused
};

// Walks a format, handing out the arguments in order.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}
    std::string Run();

private:
    bool ParseConversion(std::size_t at, Conversion& c);
    bool ReadStarArgument(Conversion& c, int& value, bool isWidth);
    void ReadNumber(std::size_t& pos, int& value, Conversion& c);
    void ReadLength(std::size_t& pos, Conversion& c);
    void Render(Conversion& c);
    bool RenderInteger(const Conversion& c, const FormatArg& arg);
    bool RenderDouble(const Conversion& c, const FormatArg& arg);
    void RenderText(const Conversion& c, const FormatArg& arg);
    void Marker(const Conversion& c, std::string what);
    [[nodiscard]] std::string Spec(const Conversion& c, std::string_view length) const;
    const FormatArg* NextArgument() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

    std::string_view format_;
    std::span<const FormatArg> args_;
    std::size_t next_ = 0;
    std::string out_;
};

std::string Formatter::Run()
{
    std::size_t pos = 0;
    while (pos < format_.size()) {
        const std::size_t percent = format_.find('%', pos);
        out_.append(format_.substr(pos, percent == std::string_view::npos ? percent : percent - pos));
        if (percent == std::string_view::npos)
            break;
        if (percent + 1 < format_.size() && format_[percent + 1] == '%') {
            out_ += '%';
            pos = percent + 2;
            continue;
        }
        Conversion c;
        if (ParseConversion(percent, c))
            Render(c);
        else
            Marker(c, c.problem);
        pos = c.end;
    }
    if (next_ < args_.size())
        Report(format_, format_.size(), FormatText("%zu unused argument(s)", args_.size() - next_));
    return std::move(out_);
}

// Reads flags, width, precision and length after the '%' at |at|; false (with c.problem) when the
// directive is incomplete or refused.
bool Formatter::ParseConversion(std::size_t at, Conversion& c)
{
    c.begin = at;
    std::size_t pos = at + 1;
    while (pos < format_.size() && std::string_view("-+ #0").find(format_[pos]) != std::string_view::npos)
        c.flags += format_[pos++];
    if (pos < format_.size() && format_[pos] == '*') {
        ++pos;
        if (!ReadStarArgument(c, c.width, true))
            c.problem = "'*' width without an integer argument";
    } else {
        ReadNumber(pos, c.width, c);
    }
    if (pos < format_.size() && format_[pos] == '.') {
        ++pos;
        c.precision = 0;
        if (pos < format_.size() && format_[pos] == '*') {
            ++pos;
            if (!ReadStarArgument(c, c.precision, false))
                c.problem = "'*' precision without an integer argument";
        } else {
            ReadNumber(pos, c.precision, c);
        }
    }
    ReadLength(pos, c);
    if (pos >= format_.size()) {
        c.end = format_.size();
        c.problem = "'%' at the end of the format";
        return false;
    }
    c.type = format_[pos];
    c.end = pos + 1;
    return c.problem.empty();
}

// A '*' takes the next argument, which must be an integer; a negative width means '-'.
bool Formatter::ReadStarArgument(Conversion& c, int& value, bool isWidth)
{
    const FormatArg* arg = NextArgument();
    if (arg == nullptr || !arg->IsInteger())
        return false;
    long long v = arg->Signed();
    if (v < 0) {
        if (!isWidth) {
            value = -1;  // a negative precision counts as none
            return true;
        }
        c.flags += '-';
        v = -v;
    }
    if (v > kMaxFieldSize) {
        c.problem = "field width or precision too large";
        return true;
    }
    value = static_cast<int>(v);
    return true;
}

void Formatter::ReadNumber(std::size_t& pos, int& value, Conversion& c)
{
    long long number = -1;
    while (pos < format_.size() && format_[pos] >= '0' && format_[pos] <= '9') {
        number = (number < 0 ? 0 : number) * 10 + (format_[pos++] - '0');
        if (number > kMaxFieldSize) {
            c.problem = "field width or precision too large";
            number = kMaxFieldSize;
        }
    }
    if (number >= 0)
        value = static_cast<int>(number);
}

void Formatter::ReadLength(std::size_t& pos, Conversion& c)
{
    for (std::string_view modifier : {"hh", "ll", "h", "l", "j", "z", "t", "L"}) {
        if (format_.substr(pos, modifier.size()) == modifier) {
            c.length = std::string(modifier);
            pos += modifier.size();
            return;
        }
    }
}

void Formatter::Render(Conversion& c)
{
    const std::string_view integers = "diuoxXc";
    const std::string_view doubles = "fFeEgGaA";
    const bool isInteger = integers.find(c.type) != std::string_view::npos;
    const bool isDouble = doubles.find(c.type) != std::string_view::npos;
    if (!isInteger && !isDouble && c.type != 's') {
        Marker(c, FormatText("conversion '%c' is not allowed", c.type));
        return;
    }
    if ((c.length == "L" && !isDouble) || (isDouble && !c.length.empty() && c.length != "l" && c.length != "L") ||
        (c.type == 's' && !c.length.empty())) {
        Marker(c, "length modifier does not fit the conversion");
        return;
    }
    const FormatArg* arg = NextArgument();
    if (arg == nullptr) {
        Marker(c, "missing argument");
        return;
    }
    if (c.type == 's' && arg->GetKind() == FormatArg::Kind::Text) {
        RenderText(c, *arg);
        return;
    }
    const bool rendered = isInteger ? RenderInteger(c, *arg) : (isDouble && RenderDouble(c, *arg));
    if (!rendered)
        Marker(c, "argument type does not fit the conversion");
}

std::string Formatter::Spec(const Conversion& c, std::string_view length) const
{
    std::string spec = "%" + c.flags;
    if (c.width >= 0)
        spec += std::to_string(c.width);
    if (c.precision >= 0)
        spec += "." + std::to_string(c.precision);
    spec += length;
    spec += c.type;
    return spec;
}

// Formats one value with a directive this file assembled from checked parts (flags, numbers,
// a length that matches the value's C type, a conversion character that matches it too).
template <typename T>
std::string FormatOne(const std::string& spec, T value)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const NumberLocaleScope numbers;
    const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, spec.c_str(), value);
#pragma GCC diagnostic pop
    return text;
}

// Integers are cut to the width their length modifier names, as printf would read them.
bool Formatter::RenderInteger(const Conversion& c, const FormatArg& arg)
{
    if (!arg.IsInteger())
        return false;
    const bool wide = !c.length.empty() && c.length != "h" && c.length != "hh";
    if (c.type == 'c') {
        out_ += FormatOne(Spec(c, ""), static_cast<int>(static_cast<unsigned char>(arg.Unsigned())));
    } else if (c.type == 'd' || c.type == 'i') {
        long long v = arg.Signed();
        if (c.length == "hh")
            v = static_cast<signed char>(v);
        else if (c.length == "h")
            v = static_cast<short>(v);
        else if (!wide)
            v = static_cast<int>(v);
        out_ += FormatOne(Spec(c, "ll"), v);
    } else {
        unsigned long long v = arg.Unsigned();
        if (c.length == "hh")
            v = static_cast<unsigned char>(v);
        else if (c.length == "h")
            v = static_cast<unsigned short>(v);
        else if (!wide)
            v = static_cast<unsigned int>(v);
        out_ += FormatOne(Spec(c, "ll"), v);
    }
    return true;
}

bool Formatter::RenderDouble(const Conversion& c, const FormatArg& arg)
{
    if (arg.GetKind() != FormatArg::Kind::Double)
        return false;
    out_ += FormatOne(Spec(c, ""), arg.Double());
    return true;
}

void Formatter::RenderText(const Conversion& c, const FormatArg& arg)
{
    std::string_view text = arg.Text();
    if (c.precision >= 0 && text.size() > static_cast<std::size_t>(c.precision))
        text = text.substr(0, static_cast<std::size_t>(c.precision));
    const std::size_t pad =
        c.width > 0 && text.size() < static_cast<std::size_t>(c.width) ? c.width - text.size() : 0;
    const bool left = c.flags.find('-') != std::string::npos;
    if (!left)
        out_.append(pad, ' ');
    out_.append(text);
    if (left)
        out_.append(pad, ' ');
}

void Formatter::Marker(const Conversion& c, std::string what)
{
    out_.append(kFormatMarkerOpen);
    out_.append(format_.substr(c.begin, c.end - c.begin));
    out_.append(kFormatMarkerClose);
    Report(format_, c.begin, std::move(what));
}

// The table entry of message |messageNo| (its absolute value); null when the table has none.
const char* MessageEntry(int messageNo)
{
    if (messageNo == INT_MIN)
        return nullptr;
    return StringTableEntry(messageNo < 0 ? -messageNo : messageNo);
}

}  // namespace

FormatProblemHook SetFormatProblemHook(FormatProblemHook hook)
{
    return std::exchange(InstalledHook(), std::move(hook));
}

std::string FormatMessageArgs(std::string_view format, std::span<const FormatArg> args)
{
    return Formatter(format, args).Run();
}

std::string ComposeMessageText(int messageNo, std::span<const FormatArg> args)
{
    const char* entry = MessageEntry(messageNo);
    if (entry == nullptr)
        return kMessageNotFound;
    std::string text = messageNo > 0 ? FormatText("Vexa Error #%d\n\n", messageNo) : std::string();
    text.append(std::string_view(entry).substr(0, kMessageBufferSize - 1 - text.size()));
    return FormatMessageArgs(text, args);
}

Answer DisplayErrorMessageCaptionArgs(UserInteraction* ui, int messageNo, std::string_view caption,
                                      MessageStyle style, std::span<const FormatArg> args)
{
    UserInteraction* target = OwnerOrApplication(ui);
    if (target == nullptr)
        return Answer::None;
    const std::string text = ComposeMessageText(messageNo, args);
    target->Beep();
    return target->ShowMessage(caption, text, style);
}

Answer DisplayErrorMessageArgs(UserInteraction* ui, int messageNo, int captionNo, MessageStyle style,
                               std::span<const FormatArg> args)
{
    return DisplayErrorMessageCaptionArgs(ui, messageNo, LoadResString(captionNo), style, args);
}

Answer DisplayMessageArgs(UserInteraction* ui, std::string_view format, int captionNo, MessageStyle style,
                          std::span<const FormatArg> args)
{
    UserInteraction* target = OwnerOrApplication(ui);
    if (target == nullptr)
        return Answer::None;
    const std::string text = FormatMessageArgs(format, args);
    target->Beep();
    return target->ShowMessage(LoadResString(captionNo), text, style);
}

}  // namespace vexa
