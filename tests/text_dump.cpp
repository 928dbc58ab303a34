// Prints every text the libraries, the window's command line and the
// window's translation table show in one language, one a line, for the
// check that each Chinese form is written in its own script
// (chinese_forms.cmake).
#include <QFile>
#include <QXmlStreamReader>
#include <iostream>
#include <span>
#include <string>

#include "archive_messages.h"
#include "compare_messages.h"
#include "export_messages.h"
#include "language.h"
#include "launch_options.h"
#include "pack_messages.h"

namespace {

// A text on one line: its line breaks as the two characters \n.
void PrintLine(const std::string& text) {
    std::string line;
    for (const char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::cout << line << '\n';
}

template <class Code>
void PrintTable(int count, kavelo::Language language) {
    for (int c = 0; c < count; ++c) PrintLine(kavelo::MessageText(static_cast<Code>(c), {}, language));
}

}  // namespace

// The translations of a Qt translation table (.ts).
bool PrintTranslations(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("translation"))
            PrintLine(xml.readElementText().toStdString());
    return !xml.hasError();
}

int main(int argc, char** argv) {
    const auto language = argc == 3 ? kavelo::ParseLanguage(argv[1]) : std::nullopt;
    if (!language) {
        std::cerr << "usage: kavelo_text_dump zh-Hans|zh-Hant|en TABLE.ts\n";
        return 2;
    }
    if (!PrintTranslations(argv[2])) {
        std::cerr << "kavelo_text_dump: cannot read " << argv[2] << '\n';
        return 1;
    }
    kavelo::SetLanguage(*language);
    PrintTable<kavelo::ArchiveMessage>(kavelo::kArchiveMessageCount, *language);
    PrintTable<kavelo::ExportMessage>(kavelo::kExportMessageCount, *language);
    PrintTable<kavelo::PackMessage>(kavelo::kPackMessageCount, *language);
    PrintTable<kavelo::CompareMessage>(kavelo::kCompareMessageCount, *language);
    PrintLine(kavelo::viewer::LaunchUsage("kavelo"));
    return 0;
}
