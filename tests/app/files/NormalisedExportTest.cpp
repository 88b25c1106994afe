// File ▸ Export Samples… scales the values as the command line's --normalise
// does: the file the dialog writes for each choice is, byte for byte, the one
// `hrfplot --export=… --normalise=…` writes for the same parameters; the
// choice offered first is the model's own samples.

#include "app/files/ExportActions.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "cli/CommandLineDriver.h"
#include "model/NumberText.h"
#include "model/Parameter.h"
#include "support/CommandLineRun.h"
#include "support/FileFixtures.h"
#include "support/MessageBoxCatcher.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Answers the save dialog the next action opens: types the name, picks the
// scaling and accepts; records the scaling the dialog offered first.
struct ExportDialogAnswer {
    int offered = -1;
};

std::shared_ptr<ExportDialogAnswer> answerExportDialog(const QString &typed, int scaling) {
    auto answer = std::make_shared<ExportDialogAnswer>();
    QTimer::singleShot(0, [answer, typed, scaling] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto *choice = dialog->findChild<QComboBox *>(QStringLiteral("normalisationChoice"));
        if (!choice) {
            dialog->reject();
            return;
        }
        answer->offered = choice->currentIndex();
        choice->setCurrentIndex(scaling);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
        static_cast<QDialog *>(dialog)->accept();
    });
    return answer;
}

// What the command line writes for these parameters.
QByteArray commandLineExport(const HRF &model, const QString &path, const char *normalisation) {
    QStringList arguments{QStringLiteral("hrfplot"), QStringLiteral("--export=") + path,
                          QStringLiteral("--normalise=") + QLatin1String(normalisation)};
    for (const ParameterInfo &row : kParameters)
        arguments << QStringLiteral("--%1=%2").arg(QLatin1String(row.key.data(), static_cast<qsizetype>(row.key.size())),
                                                   QString::fromStdString(formatNumber(model.get(row.id))));
    QString err;
    EXPECT_EQ(runCommandLineHere(arguments, &err), kExitSuccess) << err.toStdString();
    return contentOf(path);
}

} // namespace

TEST(NormalisedExport, TheDialogWritesWhatTheCommandLineWrites) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MainWindow window;
    window.show();
    // Dispersions off 1 and a short TR: sums and peaks far from round numbers.
    HRF values;
    values.set(Parameter::Tr, 0.8f);
    values.set(Parameter::KernelLength, 30.0f);
    values.set(Parameter::Onset, 1.3f);
    values.set(Parameter::ResponseDispersion, 0.8f);
    values.set(Parameter::UndershootDispersion, 1.3f);
    values.set(Parameter::Ratio, 4.5f);
    window.applyParameters(values, QStringLiteral("test"));
    QAction *exportSamples = window.findChild<QAction *>(QStringLiteral("exportSamplesAction"));
    ASSERT_NE(exportSamples, nullptr);

    const char *const scalings[] = {"none", "sum", "peak"};
    QByteArray unscaled;
    for (const char *extension : {".csv", ".tsv", ".1D", ".txt"}) {
        for (int scaling = 0; scaling < 3; ++scaling) {
            const std::string name = std::string(scalings[scaling]) + extension;
            SCOPED_TRACE(name);
            const QString fromWindow = folder.filePath(QStringLiteral("window-") + QString::fromStdString(name));
            const QString fromCommandLine = folder.filePath(QStringLiteral("cli-") + QString::fromStdString(name));
            const auto answer = answerExportDialog(fromWindow, scaling);
            exportSamples->trigger();
            EXPECT_EQ(answer->offered, 0) << "the model's own samples are offered, whatever was chosen before";
            const QByteArray written = contentOf(fromWindow);
            ASSERT_NE(written, QByteArray("<unreadable>"));
            EXPECT_EQ(written, commandLineExport(window.view()->model(), fromCommandLine, scalings[scaling]));
            if (scaling == 0 && unscaled.isEmpty()) unscaled = written;
            if (scaling != 0 && QLatin1String(extension) == QLatin1String(".csv")) {
                EXPECT_NE(written, unscaled) << "scaled values differ from the samples";
            }
        }
    }
}

// A scaling that cannot be made, or samples that are not finite numbers
// (which an analysis would read without a word), say why and write nothing.
TEST(NormalisedExport, AnExportThatCannotBeMadeWritesNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        Parameter parameter;
        float value;
        SampleNormalisation normalisation;
        const char *message;
    } cases[] = {
        // After the kernel: every sample is 0.
        {Parameter::Onset, 40.0f, SampleNormalisation::Sum, "sum is 0"},
        {Parameter::Ratio, std::numeric_limits<float>::quiet_NaN(), SampleNormalisation::None,
         "the undershoot sample at 2 s is nan, where the model is not a finite number"},
    };
    for (const auto &c : cases) {
        MainWindow window;
        HRF values;
        values.set(c.parameter, c.value);
        window.applyParameters(values, QStringLiteral("test"));
        const QString path = folder.filePath(QStringLiteral("refused.csv"));
        const MessageBoxCatcher catcher;
        EXPECT_FALSE(window.exports().exportSamplesTo(path, SampleFormat::Csv, c.normalisation)) << c.message;
        ASSERT_EQ(catcher.texts().size(), 1) << c.message;
        EXPECT_TRUE(catcher.texts().first().contains(QString::fromUtf8(c.message))) << catcher.texts().first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << c.message;
    }
}
