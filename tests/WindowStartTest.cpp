#include "model/Parameter.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineDriver.h"
#include "widgets/FloatField.h"
#include "app/HRFView.h"
#include "app/MainWindow.h"
#include "app/WindowStart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

CommandLineRequest parse(const QStringList &arguments) {
    CommandLine commandLine;
    return commandLine.parse(QStringList{"hrfplot"} + arguments);
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

// Values on the command line (with a file or without: requestedParameters is
// tested on its own) reach the window's model and fields.
TEST(WindowStart, TheCommandLinesValuesReachTheWindow) {
    const CommandLineRequest request = parse({"--tr=1.5", "--onset=-0", "--ratio=inf", "--kernel-length=20"});
    ASSERT_EQ(request.action, CommandLineRequest::Action::OpenWindow) << request.error.toStdString();
    const Outcome<HRF> parameters = requestedParameters(request);
    ASSERT_TRUE(parameters.ok()) << parameters.error().toStdString();
    const std::unique_ptr<MainWindow> window = makeWindow(request, parameters.value());

    HRF expected;
    expected.set(Parameter::Tr, 1.5f);
    expected.set(Parameter::Onset, -0.0f);
    expected.set(Parameter::Ratio, std::numeric_limits<float>::infinity());
    expected.set(Parameter::KernelLength, 20.0f);
    for (const ParameterInfo &row : kParameters) {
        EXPECT_EQ(bits(window->view()->model().get(row.id)), bits(expected.get(row.id))) << row.key;
        const auto *field = window->findChild<FloatField *>(QString::fromLatin1(row.fieldName.data()));
        ASSERT_NE(field, nullptr) << row.fieldName;
        EXPECT_EQ(field->text(), FloatField::formatFloat(expected.get(row.id))) << row.key;
    }
    EXPECT_EQ(window->sampleCountText(), QStringLiteral("13 samples"));
}

// Nothing on the command line: the window is the one that starts by itself,
// whatever parameters are passed along.
TEST(WindowStart, WithoutParametersTheWindowStartsAsItsOwn) {
    HRF other;
    other.set(Parameter::Tr, 0.25f);
    const std::unique_ptr<MainWindow> window = makeWindow(parse({}), other);
    const MainWindow plain;
    for (const ParameterInfo &row : kParameters)
        EXPECT_EQ(bits(window->view()->model().get(row.id)), bits(plain.view()->model().get(row.id))) << row.key;
    EXPECT_EQ(window->sampleCountText(), plain.sampleCountText());
}
