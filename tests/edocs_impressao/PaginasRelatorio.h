#pragma once
// A report's pages for a test to read: each saved as a picture `figura`_N.png under the test
// output, and their words read back from a PDF of the same run.
#include "platform/report/Render.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

namespace impressaotest {

inline std::vector<testsupport::PdfPage> Paginas(report::Report& r, const QString& figura) {
    report::PreparedReport paginas(r);
    for (int i = 0; i < paginas.PageCount(); ++i)
        EXPECT_TRUE(paginas.PageImage(i, 110).save(testsupport::TestOutputPath(
            QStringLiteral("edocs_impressao"), QStringLiteral("%1_%2.png").arg(figura).arg(i + 1))));
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("edocs_impressao"), figura + QStringLiteral(".pdf"));
    EXPECT_EQ(paginas.SaveToPdf(pdf), paginas.PageCount());
    return testsupport::ReadPdf(pdf);
}

} // namespace impressaotest
