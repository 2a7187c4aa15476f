// Arbitrary bytes as a category file and as the settings file of the earlier
// product's database. Whatever the bytes, the tab order stays an order of the
// six pages, every block with text lands in a field of the converted category,
// and the category file written from it reads back as sound.

#include "CategoryFile.h"
#include "OldDatabaseFiles.h"

#include <cstddef>
#include <cstdint>

namespace {

QByteArray markedPlain(const QString& text)
{
    return "PLAIN:" + CodePage1252::encode(text);
}

bool recordHoldsContent(const TCategoryRecord& record, const QByteArray& content)
{
    for (const TCategoryPage& page : record.pages) {
        for (const TCategoryField& field : page.fields) {
            if (field.rtf == content)
                return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const TOldConfigFile config = readOldConfigFile(bytes);
    if (config.lineCount < 0)
        __builtin_trap();

    const TOldCategoryFile old = readOldCategoryFile(bytes);
    bool seen[kOldPageCount] = {};
    for (const int page : old.pageOrder) {
        if (page < 0 || page >= kOldPageCount || seen[page])
            __builtin_trap();
        seen[page] = true;
    }
    const TCategoryRecord record = oldCategoryToRecord(old, QStringLiteral("Fuzz"), markedPlain);
    if (record.pages.size() != size_t(kOldPageCount))
        __builtin_trap();
    for (const TOldBlock& block : old.blocks) {
        if (block.isEmpty())
            continue;
        const QByteArray content = block.isRtf() ? block.rtfBytes() : markedPlain(block.plainText());
        if (!recordHoldsContent(record, content))
            __builtin_trap();
    }
    TCategoryRecord reread;
    if (readCategoryBytes(writeCategoryFile(record), 3, reread) != RESULT_LOADSAVEOKAY ||
        reread.pages.size() != record.pages.size())
        __builtin_trap();
    return 0;
}
