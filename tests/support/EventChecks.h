#pragma once

// Checks of saved events: the files a save made and the events read back.

#include "io/EventWriter.h"
#include "support/FloatBits.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

// The files a save made, as the user would open them: the BIDS file, or the
// folder's file of each condition in the design's order.
inline QStringList savedEventFiles(const QString &path, EventFormat format, const std::vector<DesignCondition> &conditions) {
    if (format == EventFormat::Bids) return {path};
    QStringList files;
    for (const DesignCondition &condition : conditions)
        files << QDir(path).filePath(conditionEventsFileName(condition, format));
    return files;
}

// Every condition's name and every event's numbers to the bit.
inline void expectSameEvents(const std::vector<DesignCondition> &got, const std::vector<DesignCondition> &expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t c = 0; c < got.size(); ++c) {
        SCOPED_TRACE(expected[c].name);
        EXPECT_EQ(got[c].name, expected[c].name);
        ASSERT_EQ(got[c].events.size(), expected[c].events.size());
        for (std::size_t e = 0; e < got[c].events.size(); ++e) {
            const DesignEvent &a = got[c].events[e], &b = expected[c].events[e];
            EXPECT_TRUE(sameBits(a.onset, b.onset)) << e << ": onset " << a.onset << " for " << b.onset;
            EXPECT_TRUE(sameBits(a.duration, b.duration)) << e << ": duration " << a.duration << " for " << b.duration;
            EXPECT_TRUE(sameBits(a.amplitude, b.amplitude)) << e << ": amplitude " << a.amplitude << " for " << b.amplitude;
        }
    }
}
