// Lines of real Hebrew, Arabic, Korean and Japanese files (made by
// data/text/make_bidi_cjk.sh) as a reader reads them: right-to-left lines in
// writing order with their numbers and Latin words as written, Korean with
// its word spaces, Japanese table cells apart and running text unspaced.
#include "pdf/src/text/order.h"

#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/text/fixture_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace bidi_cjk_fixture_test {

std::vector<std::string> first_page_lines(const std::string& name) { return testing::text_fixture_lines(name, 1); }

TEST(BidiCjkFixtures, LinesReadInWritingOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Glyphs drawn in display order, one run per stretch of a line.
        {"rtl_hebrew_lo",
         {"שלום עולם, זהו מסמך בדיקה בעברית.", "בשנת 2024 נכתבו 15 פרקים חדשים על ידי Open Source מפתחים.",
          "המחיר הוא 3.50 שקלים (בערך) בלבד.",
          // A left-to-right paragraph: only the Hebrew word turns round.
          "The word שלום means peace."}},
        {"rtl_arabic_lo",
         {"مرحبا بالعالم، هذه وثيقة اختبار باللغة العربية.", "في عام 2024 كتب 15 درسا جديدا.",
          "يستخدم المطورون برنامج LibreOffice كل يوم."}},
        {"rtl_hebrew_xe",
         {"שלום עולם, זהו מסמך בדיקה בעברית.", "בשנת 2024 נכתבו 15 פרקים חדשים על ידי Open Source מפתחים.",
          "המחיר הוא 3.50 שקלים בלבד."}},
        // The font maps its glyphs to the presentation forms, which stay.
        {"rtl_arabic_xe",
         {"ﻣﺮﺣﺒﺎ ﺑﺎﻟﻌﺎﻟﻢ، ﻫﺬﻩ ﻭﺛﻴﻘﺔ ﺍﺧﺘﺒﺎﺭ ﺑﺎﻟﻠﻐﺔ ﺍﻟﻌﺮﺑﻴﺔ.", "ﻓﻲ ﻋﺎﻡ 2024 ﻛﺘﺐ 15 ﺩﺭﺳﺎ ﺟﺪﻳﺪﺍ.",
          "ﻳﺴﺘﺨﺪﻡ ﺍﻟﻤﻄﻮﺭﻭﻥ ﺑﺮﻧﺎﻣﺞ Writer ﻛﻞ ﻳﻮﻡ."}},
        {"cjk_korean_xe",
         {"대한민국의 수도는 서울입니다. 한국어는 단어 사이에 띄어쓰기를 합니다.",
          "이 문서는 시험용으로 만들었습니다. 숫자 2024와 영어 English도 있습니다.", "오늘 날씨가 아주 좋습니다."}},
        {"cjk_japanese_lua",
         {"日本語の文章には単語の間に空白がありません。", "東京 大阪 名古屋", "漢字 平仮名 片仮名",
          "間隔の広い文字列"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_page_lines(c.name), c.lines);
    }
}

}  // namespace bidi_cjk_fixture_test
}  // namespace zarn::pdf
