/*
 * Checks how an encryption dictionary is resolved to one method for streams and one for strings,
 * and which warnings that raises. Dictionaries are parsed from text and resolved against a
 * recording sink, so each case compares both the methods and the messages. The second test builds
 * its dictionaries by hand to put stream objects where plain dictionaries are usual.
 */
#include "pdf/src/crypt/crypt_filter.h"

#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace crypt_filter_test {

using testing::dictionary_from_text;
using testing::RecordingSink;
using testing::warning_messages;

// The methods are listed as streams first, then strings. A selector that is absent or not a name
// means no encryption and no warning. A named filter that cannot be found, or whose /CFM is
// unknown, falls back to V2, whereas a filter without a /CFM name falls back to None; the string
// (AESV2) counts as missing. Streams and strings are resolved separately, so a missing /CF warns
// twice when both name a filter. The byte written #FF is matched raw in the lookup but appears in
// the message as the UTF-8 replacement character.
TEST(CryptFilters, MethodsAndWarnings) {
    struct Case {
        std::string_view encrypt;
        CryptMethods methods;
        std::vector<std::string> warnings;
    };
    using M = CryptMethod;
    const Case cases[] = {
        {"<< >>", {M::None, M::None}, {}},
        {"<< /StmF /Identity /StrF /Identity >>", {M::None, M::None}, {}},
        {"<< /StmF (StdCF) /StrF 5 >>", {M::None, M::None}, {}},
        {"<< /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF >>", {M::AESV2, M::AESV2}, {}},
        {"<< /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /Identity >>", {M::AESV2, M::None}, {}},
        {"<< /CF << /StdCF << /CFM /AESV2 >> >> /StmF /Identity /StrF /StdCF >>", {M::None, M::AESV2}, {}},
        {"<< /CF << /A << /CFM /V2 >> /B << /CFM /AESV3 >> >> /StmF /A /StrF /B >>", {M::V2, M::AESV3}, {}},
        {"<< /CF << /StdCF << /CFM /None >> >> /StmF /StdCF >>", {M::None, M::None}, {}},
        {"<< /StmF /StdCF /StrF /StdCF >>",
         {M::V2, M::V2},
         {"/CF dictionary missing but filter 'StdCF' referenced, defaulting to RC4",
          "/CF dictionary missing but filter 'StdCF' referenced, defaulting to RC4"}},
        {"<< /CF [] /StrF /StdCF >>",
         {M::None, M::V2},
         {"/CF dictionary missing but filter 'StdCF' referenced, defaulting to RC4"}},
        {"<< /CF << /Other << /CFM /AESV2 >> >> /StmF /StdCF >>",
         {M::V2, M::None},
         {"crypt filter 'StdCF' not found in /CF, defaulting to RC4"}},
        {"<< /CF << /StdCF /AESV2 >> /StmF /StdCF >>",
         {M::V2, M::None},
         {"crypt filter 'StdCF' not found in /CF, defaulting to RC4"}},
        {"<< /CF << /StdCF << /CFM /AESV1 >> >> /StmF /StdCF >>",
         {M::V2, M::None},
         {"unknown /CFM value 'AESV1', defaulting to RC4"}},
        {"<< /CF << /StdCF << /Length 16 >> >> /StrF /StdCF >>",
         {M::None, M::None},
         {"crypt filter missing /CFM, defaulting to None (identity)"}},
        {"<< /CF << /StdCF << /CFM (AESV2) >> >> /StrF /StdCF >>",
         {M::None, M::None},
         {"crypt filter missing /CFM, defaulting to None (identity)"}},
        {"<< /CF << /S#FFx << /CFM /V#FF >> >> /StmF /S#FFx >>",
         {M::V2, M::None},
         {"unknown /CFM value 'V\xEF\xBF\xBD', defaulting to RC4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encrypt);
        RecordingSink sink;
        EXPECT_EQ(resolve_crypt_filters(dictionary_from_text(c.encrypt), sink), c.methods);
        EXPECT_EQ(warning_messages(sink, PdfWarningKind::EncryptedDocument), c.warnings);
    }
}

// Both levels are streams here, the /CF entry and the filter inside it, and the lookup must read
// the dictionary of each. The sink has to stay empty of records of any kind, so neither level may
// be taken for a missing one.
TEST(CryptFilters, StreamDictionariesServeAsDictionaries) {
    PdfDictionary filter = dictionary_from_text("<< /CFM /AESV2 >>");
    PdfDictionary filters;
    filters.insert("StdCF", PdfStream{filter, 0, 0});
    PdfDictionary encrypt;
    encrypt.insert("CF", PdfStream{filters, 0, 0});
    RecordingSink sink;
    EXPECT_EQ(parse_crypt_filter(encrypt, "StdCF", sink), CryptMethod::AESV2);
    EXPECT_TRUE(sink.records.empty());
}

}  // namespace crypt_filter_test
}  // namespace zarn::pdf
