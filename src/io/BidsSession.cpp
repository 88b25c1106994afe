#include "io/BidsSession.h"

#include "efficiency/DriftModel.h"
#include "model/NumberText.h"

#include <utility>

DesignJob bidsRunJob(const DesignJob &job, const BidsRun &run) {
    DesignJob one = job;
    one.bidsPath.clear();
    one.concatenate = false;
    one.eventPaths = QStringList{run.eventsPath};
    one.read.format = EventFormat::Bids; // a dataset's events files are BIDS by definition
    one.volumes = run.volumes;
    return one;
}

DesignJobInput bidsRunDesign(const ParameterValues &values, const DesignJob &job, const BidsRun &run) {
    ParameterValues own = values;
    own[parameterIndex(Parameter::Tr)] = run.tr;
    return readDesignJob(own, bidsRunJob(job, run));
}

QString bidsConfoundsProblem(const DesignJob &job, std::size_t runs) {
    if (job.confoundsPath.isEmpty() || runs <= 1) return {};
    return QStringLiteral("--confounds is one run's table, and --bids chose %1 runs; choose one with "
                          "--subject, --session, --task and --run")
        .arg(runs);
}

BidsSession readBidsSession(const DesignJob &job, const ParameterValues &values) {
    BidsSession session;
    const auto refuse = [&](QString why, QString option = {}) {
        session.error = std::move(why);
        session.option = std::move(option);
        return std::move(session);
    };
    Outcome<std::vector<BidsRun>> found = findBidsRuns(job.bidsPath, job.bids, job.bidsTr);
    if (!found.ok()) return refuse(found.error());
    session.runs = std::move(found.value());
    const std::vector<BidsRun> &runs = session.runs;
    for (const BidsRun &run : runs) session.notes << run.notes;
    if (QString problem = bidsConfoundsProblem(job, runs.size()); !problem.isEmpty()) return refuse(problem);
    for (const BidsRun &run : runs)
        if (run.tr != runs.front().tr)
            return refuse(QStringLiteral("run %1 has a TR of %2 s and run %3 one of %4 s; a concatenated session has "
                                         "one TR")
                              .arg(runs.front().name, QString::fromStdString(formatNumber(runs.front().tr)), run.name,
                                   QString::fromStdString(formatNumber(run.tr))),
                          QStringLiteral("--concatenate"));
    const DriftOptions &drift = job.efficiencyOptions.drift;
    const bool drifts = job.driftGiven || drift != DriftOptions{};
    if (drifts)
        if (const std::string problem = driftProblem(drift); !problem.empty())
            return refuse(QString::fromStdString(problem), QStringLiteral("--drift"));

    std::vector<SessionRun> stacked;
    for (const BidsRun &run : runs) {
        DesignJobInput input = bidsRunDesign(values, job, run);
        session.notes << input.notes;
        if (!input.error.isEmpty()) return refuse(QStringLiteral("run %1: %2").arg(run.name, input.error));
        SessionRun &part = stacked.emplace_back(SessionRun{input.matrix, {}});
        session.designs.push_back(std::move(input));
        if (!drifts) continue;
        if (driftCount(drift, run.volumes, run.tr) >= run.volumes)
            return refuse(QStringLiteral("run %1: its %2 volumes cannot hold the drifts asked for and a constant")
                              .arg(run.name)
                              .arg(run.volumes));
        DriftColumns columns = driftColumns(drift, run.volumes, run.tr);
        for (std::size_t k = 0; k < columns.names.size(); ++k)
            part.drifts.push_back({std::move(columns.names[k]), std::move(columns.columns[k])});
    }
    ConcatenatedDesign concatenated = concatenateRuns(stacked, runs.front().tr);
    if (!concatenated.ok()) return refuse(QString::fromStdString(concatenated.error), QStringLiteral("--concatenate"));
    session.matrix = std::move(concatenated.matrix);
    return session;
}
