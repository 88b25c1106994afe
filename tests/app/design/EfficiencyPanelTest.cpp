// The Efficiency panel through the document: its figures follow the Design
// view's design as the HRF and the settings change (computed on the model's
// own thread, the latest inputs' result kept), its contrasts and settings are
// undoable steps, and what it shows, copies and exports is the figures the
// command line prints.

#include "app/design/DesignModel.h"
#include "app/window/ParameterHistory.h"
#include "app/design/DesignActions.h"
#include "app/hrf/HRFView.h"
#include "app/window/MainWindow.h"
#include "app/window/PanelRoom.h"
#include "app/window/WindowFeature.h"
#include "app/design/efficiency/EfficiencyActions.h"
#include "app/design/efficiency/EfficiencyModel.h"
#include "app/design/efficiency/EfficiencyPanel.h"
#include "app/design/efficiency/EfficiencyText.h"
#include "app/design/efficiency/FigureMap.h"
#include "document/HrfDocument.h"
#include "efficiency/RobustnessMap.h"
#include "design/DesignMatrix.h"
#include "support/FileFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The window for a feature made alone: its menu items go to one menu, its
// docks to the window, its messages to a list.
class LoneHost : public FeatureHost {
public:
    QMainWindow &window() override { return window_; }
    void addAction(MenuPlace, QAction &action) override { menu_.addAction(&action); }
    void addMenu(MenuPlace, QMenu &menu) override { menu_.addMenu(&menu); }
    void addSeparator(MenuPlace) override { menu_.addSeparator(); }
    void addSidePanel(QDockWidget &dock, std::function<int()>, const SidePanelSwitch &) override {
        window_.addDockWidget(Qt::RightDockWidgetArea, &dock);
    }
    void showMessage(const QString &text) override { messages << text; }

    QStringList messages;

private:
    QMainWindow window_;
    QMenu menu_;
};

// Two conditions of alternating events; "twin" follows "go" 0.1 s later, so
// their regressors are nearly one.
std::vector<DesignCondition> twoConditions(bool twin = false) {
    std::vector<DesignCondition> conditions{{"go", {}}, {twin ? "twin" : "stop", {}}};
    for (int i = 0; i < 30; ++i) {
        conditions[0].events.push_back({4.0 + i * 9.0, i % 2 ? 1.0 : 0.0, 1.0});
        conditions[1].events.push_back({twin ? 4.1 + i * 9.0 : 8.5 + i * 9.0 + (i % 3), 0.0, 1.0});
    }
    return conditions;
}

class EfficiencyPanelTest : public ::testing::Test {
protected:
    EfficiencyPanelTest() {
        design.setConditions(twoConditions());
        design.waitForResult();
    }

    // The figures for the document's design as the core computes them.
    EfficiencyFigures direct(const EfficiencyState &state) const {
        EfficiencyInputs inputs;
        inputs.values = parameterValues(document->model());
        inputs.conditions = design.state().conditions;
        inputs.options = design.settings().options;
        inputs.options.volumes = design.volumeCount();
        inputs.design = design.result();
        inputs.state = state;
        return computeEfficiency(inputs);
    }

    const EfficiencyFigures &shown() {
        design.waitForResult();
        actions.model().waitForResult();
        return *actions.model().result();
    }

    std::shared_ptr<HrfDocument> document = std::make_shared<HrfDocument>();
    LoneHost host;
    ParameterHistory history{*document};
    DesignModel design{document};
    EfficiencyActions actions{host, *new PanelRoom(host.window(), Qt::Vertical), design, document, history};
    EfficiencyPanel &panel = *actions.panel();
};

} // namespace

// Off at start, nothing is computed; shown, the figures are the core's for
// the design as it is, and they follow the HRF, the design's settings and the
// panel's own settings.
TEST_F(EfficiencyPanelTest, FollowsTheDesignWhileShown) {
    EXPECT_FALSE(actions.dock()->isVisible());
    document->setParameter(Parameter::ResponseDelay, 7.0f);
    design.waitForResult();
    EXPECT_EQ(actions.model().computationsStarted(), 0u);
    EXPECT_FALSE(actions.model().result());

    actions.model().setActive(true);
    struct Step {
        const char *what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"shown", [] {}},
        {"a later response", [&] { document->setParameter(Parameter::ResponseDelay, 8.0f); }},
        {"TR 1", [&] { document->setParameter(Parameter::Tr, 1.0f); }},
        {"derivatives",
         [&] {
             DesignSettings settings = design.settings();
             settings.options.derivatives = true;
             design.setSettings(settings);
         }},
        {"AFNI drifts and AR(1) 0.4",
         [&] {
             EfficiencyState state = actions.model().state();
             state.options.drift.model = DriftModel::Afni;
             state.options.ar1 = 0.4;
             actions.model().setState(state);
         }},
    };
    std::optional<double> before;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const EfficiencyFigures &figures = shown();
        ASSERT_TRUE(figures.ok()) << figures.error;
        const EfficiencyFigures expected = direct(actions.model().state());
        EXPECT_EQ(efficiencyJson(figures.report), efficiencyJson(expected.report));
        EXPECT_EQ(figures.map.estimates, expected.map.estimates);
        ASSERT_EQ(figures.report.contrasts.size(), 2u);
        if (before) {
            EXPECT_NE(figures.report.contrasts[0].variance, *before);
        }
        before = figures.report.contrasts[0].variance;
        // What the panel shows is this result.
        ASSERT_EQ(panel.contrastsTable()->rowCount(), 2);
        EXPECT_EQ(panel.contrastsTable()->item(0, 0)->text(), "go");
        EXPECT_EQ(panel.contrastsTable()->item(0, 2)->text().toStdString(),
                  shownFigure(figures.report.contrasts[0].efficiency));
        EXPECT_EQ(static_cast<std::size_t>(panel.regressorsTable()->rowCount()), figures.report.regressors.size());
    }
    // A design that cannot be estimated says why, in the panel too.
    document->setParameter(Parameter::Tr, 20.0f);
    DesignSettings settings = design.settings();
    settings.volumes = 3;
    design.setSettings(settings);
    const EfficiencyFigures &refused = shown();
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(panel.statusLabel()->text().startsWith("No figures: the model has")) << panel.statusLabel()->text().toStdString();
    EXPECT_EQ(panel.regressorsTable()->rowCount(), 0);
}

// Contrasts are added, edited and removed in the table as undoable steps; a
// text the reader refuses is shown with its reason and no figures.
TEST_F(EfficiencyPanelTest, ContrastsAreEditedAsUndoableSteps) {
    actions.model().setActive(true);
    shown();
    QUndoStack &undo = *history.stack();
    QTableWidget &table = *panel.contrastsTable();

    panel.addContrast();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(2, 0)->text(), "c3");
    EXPECT_EQ(table.item(2, 1)->text(), "go");
    EXPECT_EQ(undo.undoText(), "Add Contrast");

    table.item(2, 0)->setText("go-stop");
    table.item(2, 1)->setText("go - stop");
    EXPECT_EQ(actions.model().state().contrasts.back(), (ContrastEntry{"go-stop", "go - stop"}));
    const EfficiencyFigures &figures = shown();
    ASSERT_TRUE(figures.ok()) << figures.error;
    EXPECT_EQ(figures.report.contrasts.back().name, "go-stop");
    EXPECT_FALSE(table.item(2, 2)->text().isEmpty());
    // The robustness map lists it; its truth is 0, so the map shows its estimate, white at 0.
    EXPECT_NE(panel.robustnessChoice()->findText("go-stop"), -1);

    table.item(2, 1)->setText("go - went");
    EXPECT_FALSE(shown().ok());
    EXPECT_EQ(panel.statusLabel()->text().toStdString(),
              "No figures: the contrast 'go-stop': 'went' is not a column of the design");

    // Undo walks back through the edits to the contrasts per condition.
    undo.undo();
    EXPECT_EQ(actions.model().state().contrasts.back().text, "go - stop");
    EXPECT_TRUE(shown().ok());
    while (undo.canUndo()) undo.undo();
    EXPECT_TRUE(actions.model().state().contrasts.empty());
    EXPECT_EQ(table.rowCount(), 2);
    undo.redo();
    EXPECT_EQ(table.rowCount(), 3);

    panel.removeContrast(0);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(0, 0)->text(), "stop");
    EXPECT_EQ(undo.undoText(), "Remove Contrast");
}

// The drift, high-pass and AR(1) fields: a value is an undoable step, a
// value that cannot be used is refused with a message and changes nothing.
TEST_F(EfficiencyPanelTest, SettingsFieldsReadTheOneNumberForm) {
    actions.model().setActive(true);
    QLineEdit &ar1 = *panel.findChild<QLineEdit *>("efficiencyAr1");
    QLineEdit &highPass = *panel.findChild<QLineEdit *>("efficiencyHighPass");
    QString said;
    QObject::connect(&panel, &EfficiencyPanel::message, [&](const QString &text) { said = text; });
    struct Case {
        QLineEdit &field;
        const char *text;
        const char *refusal; // nullptr: taken
    };
    const Case cases[] = {
        {ar1, "0.3", nullptr},    {ar1, "1", "AR(1): \"1\" is not a number from 0 to below 1"},
        {ar1, "-0.1", "AR(1)"},   {ar1, "0,5", "AR(1)"},
        {highPass, "64", nullptr}, {highPass, "0", "High-pass: \"0\" is not a positive number of seconds"},
        {highPass, "", nullptr},
    };
    // Enters the case's text; true where it was taken.
    const auto enter = [&](const Case &c) {
        said.clear();
        const EfficiencyState before = actions.model().state();
        c.field.setText(c.text);
        emit c.field.editingFinished();
        if (c.refusal) {
            EXPECT_TRUE(said.startsWith(c.refusal)) << said.toStdString();
            EXPECT_EQ(actions.model().state(), before);
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        }
        return c.refusal == nullptr;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        enter(c);
    }
    EXPECT_EQ(actions.model().state().options.ar1, 0.3);
    EXPECT_FALSE(actions.model().state().options.drift.highPassSeconds);
    history.stack()->undo(); // the cutoff back to 64 s
    EXPECT_EQ(actions.model().state().options.drift.highPassSeconds, 64.0);
    EXPECT_EQ(highPass.text(), "64");

    // The polynomial degree is AFNI's: its field shows only with AFNI's drifts,
    // whose count it sets (empty: 3dDeconvolve's default, shown greyed).
    QLineEdit &polort = *panel.findChild<QLineEdit *>("efficiencyPolort");
    QComboBox &drift = *panel.findChild<QComboBox *>("efficiencyDrift");
    EXPECT_FALSE(polort.isVisibleTo(&panel));
    const auto chooseDrift = [&](DriftModel model) {
        drift.setCurrentIndex(drift.findData(static_cast<int>(model)));
        emit drift.activated(drift.currentIndex());
    };
    chooseDrift(DriftModel::Afni);
    EXPECT_TRUE(polort.isVisibleTo(&panel));
    const std::size_t byDefault = shown().report.driftColumns.size();
    EXPECT_EQ(polort.placeholderText(), QString::number(byDefault));
    const Case degrees[] = {
        {polort, "4", nullptr},
        {polort, "1.5", "Polort: \"1.5\" is not a whole number from 0 to 1000"},
        {polort, "-1", "Polort"},
        {polort, "1001", "Polort"},
        {polort, "0", nullptr},
    };
    for (const Case &c : degrees) {
        SCOPED_TRACE(c.text);
        if (enter(c)) {
            EXPECT_EQ(shown().report.driftColumns.size(), std::stoul(c.text));
        }
    }
    EXPECT_EQ(history.stack()->undoText(), "Polort");
    history.stack()->undo();
    EXPECT_EQ(polort.text(), "4");
    chooseDrift(DriftModel::Spm);
    EXPECT_FALSE(polort.isVisibleTo(&panel));
    EXPECT_FALSE(actions.model().state().options.drift.polort);
}

// Collinear regressors are marked with the rule of thumb; the heat maps hold
// the correlations and the robustness map; Copy and Export carry the figures.
TEST_F(EfficiencyPanelTest, ShowsCopiesAndExportsTheFigures) {
    design.setConditions(twoConditions(true));
    actions.model().setActive(true);
    const EfficiencyFigures &figures = shown();
    ASSERT_TRUE(figures.ok()) << figures.error;
    QTableWidget &regressors = *panel.regressorsTable();
    ASSERT_EQ(regressors.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        ASSERT_GT(figures.report.regressors[static_cast<std::size_t>(row)].vif, kVifWarning);
        EXPECT_NE(regressors.item(row, 1)->background(), QBrush());
        EXPECT_TRUE(regressors.item(row, 1)->toolTip().contains("above 5, the usual rule of thumb"));
    }
    design.setConditions(twoConditions());
    const EfficiencyFigures &apart = shown();
    EXPECT_LT(apart.report.regressors[0].vif, kVifWarning);
    EXPECT_EQ(regressors.item(0, 1)->background(), QBrush());

    const FigureMap::Grid &correlations = panel.correlationMap()->grid();
    ASSERT_EQ(correlations.values.size(), 4u);
    EXPECT_EQ(*correlations.values[1], apart.report.correlations[0][1]);
    EXPECT_EQ(panel.correlationMap()->colourOf(1.0), QColor(196, 55, 46));
    EXPECT_EQ(panel.correlationMap()->colourOf(0.0), QColor(Qt::white));

    const FigureMap::Grid &robustness = panel.robustnessMap()->grid();
    ASSERT_EQ(robustness.values.size(), kRobustnessSteps * kRobustnessSteps);
    EXPECT_NEAR(*robustness.values[robustness.values.size() / 2], 1.0, 1e-9); // the model's own HRF
    EXPECT_EQ(robustness.columns.front(), "3");
    EXPECT_EQ(robustness.columns.back(), "9");

    panel.copy();
    const QString tsv = QApplication::clipboard()->text();
    EXPECT_TRUE(tsv.startsWith("contrast\trows\tvariance\tefficiency\tnsd\tvif\ngo\t1\t")) << tsv.toStdString();
    EXPECT_TRUE(tsv.contains("\nregressor\tvif\ngo\t"));
    EXPECT_TRUE(tsv.contains("\ngo estimate/truth\tdelay/dispersion\t3\t"));

    QTemporaryDir folder;
    const QString path = folder.filePath("efficiency.json");
    ASSERT_TRUE(panel.exportTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), efficiencyJson(apart.report) + "\n");
    // A failed write says so and leaves nothing.
    QString said;
    QObject::connect(&panel, &EfficiencyPanel::message, [&](const QString &text) { said = text; });
    EXPECT_FALSE(panel.exportTo(folder.filePath("missing/efficiency.json")));
    EXPECT_TRUE(said.startsWith("Export Efficiency: ")) << said.toStdString();
}

// A pinned curve as the true HRF: each one-row contrast's expected estimate
// beside its truth, as designEfficiency gives them with the design built from
// that HRF at the design's own TR, followed live as the model's HRF changes;
// the truth stays when its pin goes, and the choice is an undoable step.
TEST_F(EfficiencyPanelTest, EstimatesUnderAPinnedTrueHrf) {
    document->pinCurrent(); // Pin 1: the model's own HRF
    document->setParameter(Parameter::ResponseDelay, document->model().get(Parameter::ResponseDelay) + 2.0f);
    document->pinCurrent(); // Pin 2: a response 2 s later
    document->setParameter(Parameter::ResponseDelay, document->model().get(Parameter::ResponseDelay) - 2.0f);
    // Pinned at another TR, a curve still makes data at the design's volumes.
    document->setParameter(Parameter::Tr, 1.0f);
    Pin read;
    read.label = "curve.csv";
    document->addPin(read); // points from a file: no parameters to make data with
    actions.model().setActive(true);
    shown();
    QComboBox &truth = *panel.truthChoice();
    QTableWidget &table = *panel.contrastsTable();
    ASSERT_EQ(truth.count(), 3);
    EXPECT_TRUE(table.isColumnHidden(5));

    const auto choose = [&](int index) {
        truth.setCurrentIndex(index);
        emit truth.activated(index);
    };
    // The figures with data made by the model's HRF with these changes.
    const auto expectedWith = [&](float delayShift) {
        ParameterValues values = parameterValues(document->model());
        values[parameterIndex(Parameter::ResponseDelay)] += delayShift;
        DesignOptions options = design.settings().options;
        options.volumes = design.volumeCount();
        const DesignBuild data = buildDesignMatrix(values, *design.state().conditions, options);
        EXPECT_TRUE(data.ok()) << data.error;
        const std::vector<std::string> mains{"go", "stop"};
        std::vector<std::string> columns;
        for (const DesignColumn &column : design.result()->matrix.columns) columns.push_back(column.name);
        const EfficiencyResult result =
            designEfficiency(design.result()->matrix, designRepetitionTime(document->model().get(Parameter::Tr)), mains,
                             conditionContrasts(columns, mains), actions.model().state().options, &data.matrix);
        EXPECT_TRUE(result.ok()) << result.error;
        return result.report;
    };
    struct Case {
        const char *what;
        std::function<void()> change;
        float delayShift; // of the true HRF from the model's
    };
    const Case cases[] = {
        {"Pin 1, the model's own HRF", [&] { choose(1); }, 0.0f},
        {"Pin 2, a later response", [&] { choose(2); }, 2.0f},
        {"the model's response 1 s later",
         [&] { document->setParameter(Parameter::ResponseDelay, document->model().get(Parameter::ResponseDelay) + 1.0f); },
         1.0f},
        {"Pin 2 removed", [&] { document->removePin(1); }, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const EfficiencyFigures &figures = shown();
        ASSERT_TRUE(figures.ok()) << figures.error;
        const EfficiencyReport expected = expectedWith(c.delayShift);
        EXPECT_EQ(efficiencyJson(figures.report), efficiencyJson(expected));
        ASSERT_EQ(figures.report.contrasts.size(), 2u);
        for (int row = 0; row < 2; ++row) {
            const ContrastFigures &contrast = figures.report.contrasts[static_cast<std::size_t>(row)];
            ASSERT_TRUE(contrast.estimate && contrast.truth);
            EXPECT_EQ(*contrast.truth, 1.0);
            // The model's own HRF estimates without bias; a later one does not.
            if (c.delayShift == 0.0f)
                EXPECT_NEAR(*contrast.estimate, 1.0, 1e-9);
            else
                EXPECT_GT(std::abs(*contrast.estimate - 1.0), 1e-3);
            EXPECT_FALSE(table.isColumnHidden(5));
            EXPECT_EQ(table.item(row, 5)->text().toStdString(), shownFigure(contrast.estimate));
            EXPECT_EQ(table.item(row, 6)->text(), "1");
        }
    }
    EXPECT_EQ(truth.currentText(), "Pin 2 (unpinned)");
    EXPECT_EQ(truth.count(), 3); // None, Pin 1, the unpinned truth
    EXPECT_TRUE(panel.tsvText().startsWith("contrast\trows\tvariance\tefficiency\tnsd\tvif\testimate\ttruth\ngo\t"));

    // Undo goes back through the choices to none, and the columns go.
    QUndoStack &undo = *history.stack();
    EXPECT_EQ(undo.undoText(), "True HRF");
    undo.undo();
    EXPECT_EQ(truth.currentText(), "Pin 1");
    undo.undo();
    EXPECT_FALSE(actions.model().state().truth);
    EXPECT_EQ(truth.currentIndex(), 0);
    EXPECT_FALSE(shown().report.contrasts[0].estimate);
    EXPECT_TRUE(table.isColumnHidden(5));
}

// Changes while a computation runs start one from the latest inputs when it
// ends; a model destroyed while it computes stops and waits for it.
TEST_F(EfficiencyPanelTest, ComputesOneAtATimeAndStopsAtTheEnd) {
    actions.model().setActive(true);
    int results = 0;
    QObject::connect(&actions.model(), &EfficiencyModel::resultChanged, [&] { ++results; });
    for (int step = 0; step < 10; ++step) {
        EfficiencyState state = actions.model().state();
        state.options.ar1 = 0.05 * step;
        actions.model().setState(state);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions.model().isCurrent(); }, 60'000));
    EXPECT_LE(results, 3); // the first, perhaps one between, and the latest
    EXPECT_EQ(efficiencyJson(actions.model().result()->report),
              efficiencyJson(direct(actions.model().state()).report));
    {
        EfficiencyModel model(design, document);
        model.setActive(true);
        EfficiencyState state;
        state.options.ar1 = 0.2;
        model.setState(state);
    }
}

// Given the width its tables and maps want side by side, the panel shows
// each map on its table's right; in less, below it, with the controls and
// buttons one under the other, and nothing wider than its room; given the
// width again, side by side again.
TEST_F(EfficiencyPanelTest, StandsItsMapsBesideOrBelowItsTablesByItsRoom) {
    actions.model().setActive(true);
    shown();
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *own = new EfficiencyPanel(actions.model());
    scroll.setWidget(own);
    scroll.show();
    QApplication::processEvents();
    const int besides = own->sideBySideWidth();
    const QTableWidget &contrasts = *own->contrastsTable();
    const FigureMap &map = *own->robustnessMap();
    const auto *exportButton = own->findChild<QWidget *>(QStringLiteral("efficiencyExport"));
    const auto *add = own->findChild<QWidget *>(QStringLiteral("efficiencyAddContrast"));
    struct Case {
        int width;
        bool sideBySide;
    };
    for (const Case c : {Case{besides + 50, true}, Case{besides * 2 / 3, false}, Case{besides + 50, true}}) {
        SCOPED_TRACE(c.width);
        const int frame = scroll.width() - scroll.viewport()->width() + scroll.verticalScrollBar()->sizeHint().width();
        scroll.resize(c.width + frame, 700);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_GE(scroll.viewport()->width(), c.width);
        const QRect table(contrasts.mapTo(own, QPoint()), contrasts.size());
        const QRect shownMap(map.mapTo(own, QPoint()), map.size());
        if (c.sideBySide) {
            EXPECT_GT(shownMap.left(), table.right());
            EXPECT_EQ(exportButton->y(), add->y());
        } else {
            EXPECT_GT(shownMap.top(), table.bottom());
            EXPECT_GT(exportButton->y(), add->y());
            EXPECT_LE(own->width(), scroll.viewport()->width());
            EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
        }
    }
}

// On a laptop's screen at 100 % and at 200 %, and on a small one, the panel
// shown beside the Design view docks (taller than the room, it scrolls)
// rather than float, lies beside the form, never over it, and the window
// stays within the screen; narrower than its tables and maps side by side,
// it scrolls down and never sideways: every part of it, the robustness map
// and the buttons at its right included, lies across the dock's view.
TEST(EfficiencyDockTest, DocksAndScrollsDownOnASmallOrScaledScreen) {
    // "laptop" is 1280x800 at 100 %, "scaled" the same at 200 %, "small"
    // 800x500 (support/offscreen-screens.json).
    for (const char *name : {"laptop", "scaled", "small"}) {
        SCOPED_TRACE(name);
        QScreen *screen = nullptr;
        for (QScreen *candidate : QGuiApplication::screens())
            if (candidate->name() == QLatin1String(name)) screen = candidate;
        ASSERT_NE(screen, nullptr) << "the tests' screens (support/offscreen-screens.json)";
        const QRect room = screen->availableGeometry();
        MainWindow window;
        window.setScreen(screen);
        window.move(room.topLeft());
        window.show();
        QTemporaryDir folder;
        const QString events = folder.filePath(QStringLiteral("task.txt"));
        ASSERT_TRUE(writeFile(events, "2 4 1\n10 0 1\n30 0 1\n"));
        ASSERT_TRUE(window.design().openEvents({events}));
        QApplication::processEvents();
        window.findChild<QAction *>(QStringLiteral("efficiencyAction"))->trigger();
        QApplication::processEvents();
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("efficiencyDock"));
        ASSERT_TRUE(dock->isVisible());
        EXPECT_FALSE(dock->isFloating());
        EXPECT_FALSE(window.findChild<QDockWidget *>(QStringLiteral("designDock"))->isFloating());
        EXPECT_TRUE(room.contains(window.frameGeometry()))
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
        auto *content = window.findChild<QScrollArea *>(QStringLiteral("contentScroll"));
        ASSERT_NE(content, nullptr);
        const QRect form(content->viewport()->mapTo(&window, QPoint()), content->viewport()->size());
        EXPECT_FALSE(QRect(dock->mapTo(&window, QPoint()), dock->size()).intersects(form));
        EXPECT_GT(form.height(), 0);
        // What the dock cannot show scrolls: the panel keeps its least size.
        auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("efficiencyScroll"));
        const QWidget &panel = *window.findChild<QWidget *>(QStringLiteral("efficiencyPanel"));
        EXPECT_GE(panel.height(), panel.minimumSizeHint().height());
        EXPECT_TRUE(scroll->viewport()->height() >= panel.height() || scroll->verticalScrollBar()->isVisible());
        // With its figures the maps take their size.
        const auto *figures = window.findChild<EfficiencyPanel *>(QStringLiteral("efficiencyPanel"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return figures->robustnessChoice()->count() > 0; }));
        QApplication::processEvents();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(room.contains(window.frameGeometry()));
        const QWidget *view = scroll->viewport();
        for (const char *part : {"efficiencyDrift", "efficiencyAr1", "efficiencyTruth", "efficiencyContrasts",
                                 "efficiencyRobustnessContrast", "efficiencyRobustness", "efficiencyCopy",
                                 "efficiencyExport", "efficiencyRegressors", "efficiencyCorrelations"}) {
            const auto *widget = panel.findChild<QWidget *>(QLatin1String(part));
            ASSERT_NE(widget, nullptr) << part;
            const QRect at(widget->mapTo(view, QPoint()), widget->size());
            EXPECT_TRUE(widget->isVisible() && at.left() >= 0 && at.right() < view->width())
                << part << " spans " << at.left() << " to " << at.right() << " of " << view->width();
        }
    }
}

// Shown docked on a screen with room, the panel brings its own height as the
// Design view does, leaving the plot as it was; it shares the Design view's
// row, so the two grow the window by the taller, and closed it gives back
// exactly what it took.
TEST(EfficiencyDockTest, BringsItsOwnHeightAndGivesItBack) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    const int height = window.height();
    const QSize plot = window.view()->size();
    QAction &efficiency = *window.findChild<QAction *>(QStringLiteral("efficiencyAction"));
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("efficiencyDock"));
    efficiency.trigger();
    QApplication::processEvents();
    ASSERT_TRUE(dock->isVisible() && !dock->isFloating());
    const int alone = window.height();
    EXPECT_GT(alone, height);
    EXPECT_EQ(window.view()->size(), plot);

    QTemporaryDir folder;
    const QString events = folder.filePath(QStringLiteral("task.txt"));
    ASSERT_TRUE(writeFile(events, "2 4 1\n10 0 1\n30 0 1\n"));
    ASSERT_TRUE(window.design().openEvents({events}));
    QApplication::processEvents();
    auto *design = window.findChild<QDockWidget *>(QStringLiteral("designDock"));
    ASSERT_TRUE(design->isVisible() && !design->isFloating());
    EXPECT_EQ(dock->y(), design->y()) << "side by side";
    EXPECT_LT(window.height() - height, (alone - height) + design->height()) << "the taller, not both";

    design->close();
    efficiency.trigger();
    QApplication::processEvents();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(window.height(), height);
}

// A settings field committed with Return keeps the focus; Ctrl+Z and Ctrl+Y
// pressed there undo and redo the step (not the field's own text), and the
// field shows the value of each state; typing again gives the keys back to
// the field's text.
TEST(EfficiencyDockTest, HistoryKeysInACommittedFieldUndoItsStep) {
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTemporaryDir folder;
    const QString events = folder.filePath(QStringLiteral("task.txt"));
    ASSERT_TRUE(writeFile(events, "2 4 1\n10 0 1\n30 0 1\n"));
    ASSERT_TRUE(window.design().openEvents({events}));
    window.findChild<QAction *>(QStringLiteral("efficiencyAction"))->trigger();
    QApplication::processEvents();
    const struct {
        const char *field;
        const char *typed;
    } cases[] = {{"designSliceTime", "0.5"}, {"efficiencyAr1", "0.3"}, {"efficiencyHighPass", "100"}};
    QUndoStack &history = *window.undoHistory();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        auto *field = window.findChild<QLineEdit *>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        const QString before = field->text();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        const int steps = history.index();
        EXPECT_EQ(field->text(), QLatin1String(c.typed));
        ASSERT_TRUE(field->hasFocus());

        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(history.index(), steps - 1);
        EXPECT_EQ(field->text(), before);
        QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(history.index(), steps);
        EXPECT_EQ(field->text(), QLatin1String(c.typed));

        // Something typed is the field's to undo.
        QTest::keyClicks(field, QStringLiteral("7"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(history.index(), steps);
        EXPECT_EQ(field->text(), QLatin1String(c.typed));
    }
}
