// tests/toolkit/ui/pdf_text.cpp: the pages of a PDF file written by Qt and the text drawn on each.
#include "toolkit/ui/pdf_text.h"

#include <cctype>
#include <iterator>
#include <map>
#include <regex>

#include <QByteArray>
#include <QString>

#include "support/test_env.h"

namespace vexa::test {

namespace {

struct PdfObject {
    std::string dictionary;
    std::string stream;  // decompressed
};

// Flate data through qUncompress, which wants the expected size in front (it grows the buffer when
// the guess is short).
std::string Inflate(const std::string& data)
{
    const quint32 guess = static_cast<quint32>(data.size() * 4 + 1024);
    QByteArray input;
    input.append(static_cast<char>((guess >> 24) & 0xFF));
    input.append(static_cast<char>((guess >> 16) & 0xFF));
    input.append(static_cast<char>((guess >> 8) & 0xFF));
    input.append(static_cast<char>(guess & 0xFF));
    input.append(data.data(), static_cast<qsizetype>(data.size()));
    return qUncompress(input).toStdString();
}

std::map<int, PdfObject> ReadObjects(const std::string& pdf)
{
    std::map<int, PdfObject> objects;
    for (std::size_t at = pdf.find(" 0 obj"); at != std::string::npos; at = pdf.find(" 0 obj", at + 1)) {
        std::size_t numberStart = at;
        while (numberStart > 0 && std::isdigit(static_cast<unsigned char>(pdf[numberStart - 1])))
            --numberStart;
        if (numberStart == at || (numberStart > 0 && pdf[numberStart - 1] != '\n'))
            continue;
        const std::size_t bodyStart = at + 6;
        const std::size_t bodyEnd = pdf.find("endobj", bodyStart);
        if (bodyEnd == std::string::npos)
            break;
        PdfObject object;
        const std::size_t streamAt = pdf.find("stream\n", bodyStart);
        if (streamAt != std::string::npos && streamAt < bodyEnd) {
            object.dictionary = pdf.substr(bodyStart, streamAt - bodyStart);
            const std::size_t dataStart = streamAt + 7;
            std::size_t dataEnd = pdf.rfind("endstream", bodyEnd);
            if (dataEnd > dataStart && pdf[dataEnd - 1] == '\n')
                --dataEnd;
            const std::string data = pdf.substr(dataStart, dataEnd - dataStart);
            object.stream = object.dictionary.find("/FlateDecode") != std::string::npos ? Inflate(data) : data;
        } else {
            object.dictionary = pdf.substr(bodyStart, bodyEnd - bodyStart);
        }
        objects[std::stoi(pdf.substr(numberStart, at - numberStart))] = std::move(object);
    }
    return objects;
}

int Reference(const std::string& dictionary, const std::string& key)
{
    std::smatch match;
    if (std::regex_search(dictionary, match, std::regex(key + R"(\s+(\d+)\s+0\s+R)")))
        return std::stoi(match[1]);
    return -1;
}

std::vector<int> References(const std::string& text)
{
    std::vector<int> numbers;
    const std::regex reference(R"((\d+)\s+0\s+R)");
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it)
        numbers.push_back(std::stoi((*it)[1]));
    return numbers;
}

QString HexUtf16(const std::string& hex)
{
    QString text;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
        text += QChar(static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
    return text;
}

// Glyph code -> text, from a ToUnicode map's bfchar and bfrange entries.
std::map<unsigned, QString> ReadUnicodeMap(const std::string& cmap)
{
    std::map<unsigned, QString> map;
    const std::regex section(R"(beginbf(char|range)([\s\S]*?)endbf(char|range))");
    const std::regex token(R"(<([0-9A-Fa-f]+)>|\[|\])");
    for (std::sregex_iterator it(cmap.begin(), cmap.end(), section), end; it != end; ++it) {
        const bool isRange = (*it)[1] == "range";
        const std::string body = (*it)[2];
        std::vector<std::string> values;  // hex values, with "[" and "]" kept as markers
        for (std::sregex_iterator t(body.begin(), body.end(), token); t != end; ++t)
            values.push_back((*t)[1].matched ? (*t)[1].str() : (*t)[0].str());
        std::size_t i = 0;
        while (i < values.size()) {
            if (!isRange && i + 1 < values.size()) {
                map[std::stoul(values[i], nullptr, 16)] = HexUtf16(values[i + 1]);
                i += 2;
                continue;
            }
            if (i + 2 >= values.size())
                break;
            const unsigned low = std::stoul(values[i], nullptr, 16);
            const unsigned high = std::stoul(values[i + 1], nullptr, 16);
            if (values[i + 2] == "[") {
                i += 3;
                for (unsigned code = low; i < values.size() && values[i] != "]"; ++i, ++code)
                    map[code] = HexUtf16(values[i]);
                ++i;
            } else {
                const QString first = HexUtf16(values[i + 2]);
                for (unsigned code = low; code <= high && !first.isEmpty(); ++code) {
                    QString text = first;
                    text[text.size() - 1] = QChar(static_cast<char16_t>(first.back().unicode() + (code - low)));
                    map[code] = text;
                }
                i += 3;
            }
        }
    }
    return map;
}

QString Decode(const std::string& hex, const std::map<unsigned, QString>& map)
{
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    QString text;
    for (std::size_t i = 0; i + 4 <= digits.size(); i += 4) {
        const auto found = map.find(std::stoul(digits.substr(i, 4), nullptr, 16));
        text += found != map.end() ? found->second : QStringLiteral("?");
    }
    return text;
}

std::string PageText(const std::map<int, PdfObject>& objects, const PdfObject& page)
{
    // The page's fonts: resource name -> Unicode map.
    const int resourcesNumber = Reference(page.dictionary, "/Resources");
    const std::string resources =
        resourcesNumber >= 0 && objects.count(resourcesNumber) ? objects.at(resourcesNumber).dictionary : page.dictionary;
    std::map<std::string, std::map<unsigned, QString>> fonts;
    const std::size_t fontAt = resources.find("/Font");
    if (fontAt != std::string::npos) {
        const std::string fontDictionary = resources.substr(fontAt, resources.find(">>", fontAt) - fontAt);
        const std::regex entry(R"(/([A-Za-z0-9_]+)\s+(\d+)\s+0\s+R)");
        for (std::sregex_iterator it(fontDictionary.begin(), fontDictionary.end(), entry), end; it != end; ++it) {
            const int fontNumber = std::stoi((*it)[2]);
            const int mapNumber = objects.count(fontNumber) ? Reference(objects.at(fontNumber).dictionary, "/ToUnicode") : -1;
            if (mapNumber >= 0 && objects.count(mapNumber))
                fonts["/" + (*it)[1].str()] = ReadUnicodeMap(objects.at(mapNumber).stream);
        }
    }
    const int contentsNumber = Reference(page.dictionary, "/Contents");
    if (contentsNumber < 0 || !objects.count(contentsNumber))
        return {};
    const std::string& content = objects.at(contentsNumber).stream;
    const std::regex op(R"((/[A-Za-z0-9_]+)\s+[-\d.]+\s+Tf|<([0-9A-Fa-f\s]*)>\s*Tj|\[([^\]]*)\]\s*TJ|\bBT\b|\bET\b)");
    std::vector<QString> objectsText;
    QString current;
    std::string font;
    for (std::sregex_iterator it(content.begin(), content.end(), op), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            font = m[1];
        } else if (m[2].matched || m[3].matched) {
            const std::string hex = m[2].matched ? m[2].str() : m[3].str();
            if (m[3].matched) {  // TJ: the hex strings of the array, the kerning numbers left out
                const std::regex strings(R"(<([0-9A-Fa-f\s]*)>)");
                for (std::sregex_iterator s(hex.begin(), hex.end(), strings); s != end; ++s)
                    current += Decode((*s)[1], fonts[font]);
            } else {
                current += Decode(hex, fonts[font]);
            }
        } else if (m[0] == "ET") {
            objectsText.push_back(current.simplified());
            current.clear();
        }
    }
    QString text;
    for (const QString& line : objectsText) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    }
    return text.toStdString();
}

}  // namespace

// The page objects in page order.
static std::vector<const PdfObject*> Pages(const std::map<int, PdfObject>& objects)
{
    std::vector<const PdfObject*> pages;
    for (const auto& [number, object] : objects) {
        if (object.dictionary.find("/Type /Pages") == std::string::npos)
            continue;
        const std::size_t kids = object.dictionary.find("/Kids");
        if (kids == std::string::npos)
            continue;
        const std::size_t open = object.dictionary.find('[', kids);
        const std::size_t close = object.dictionary.find(']', open);
        for (int page : References(object.dictionary.substr(open, close - open)))
            if (objects.count(page))
                pages.push_back(&objects.at(page));
    }
    return pages;
}

std::vector<std::string> PdfPageContents(const std::string& path)
{
    const std::map<int, PdfObject> objects = ReadObjects(ReadFileBytes(path));
    std::vector<std::string> contents;
    for (const PdfObject* page : Pages(objects)) {
        const int number = Reference(page->dictionary, "/Contents");
        contents.push_back(number >= 0 && objects.count(number) ? objects.at(number).stream : std::string());
    }
    return contents;
}

std::vector<std::string> PdfPageTexts(const std::string& path)
{
    const std::string pdf = ReadFileBytes(path);
    const std::map<int, PdfObject> objects = ReadObjects(pdf);
    std::vector<std::string> pages;
    for (const auto& [number, object] : objects) {
        if (object.dictionary.find("/Type /Pages") == std::string::npos)
            continue;
        const std::size_t kids = object.dictionary.find("/Kids");
        if (kids == std::string::npos)
            continue;
        const std::size_t open = object.dictionary.find('[', kids);
        const std::size_t close = object.dictionary.find(']', open);
        for (int page : References(object.dictionary.substr(open, close - open)))
            if (objects.count(page))
                pages.push_back(PageText(objects, objects.at(page)));
    }
    return pages;
}

int PdfPageObjectCount(const std::string& path)
{
    const std::string pdf = ReadFileBytes(path);
    const std::regex page(R"(/Type\s*/Page\b)");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

}  // namespace vexa::test
