#pragma once

// The peer parser of tests/peer (@sie-js/vkp, run by node) as the tests ask it: how it reads
// patches, and a firmware with a patch applied as it reads it.

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <cstdint>

namespace glyphsmith::test {

// Reads every patch with the peer at once: one object each, as ReadWithPeer.mjs prints it
// (valid, writes, overlaps, errors, warnings). Empty, the test failed with why, when the peer
// is not installed or fails.
QList<QJsonObject> ReadWithPeer(const QList<QByteArray>& patches);

// `firmware`, which starts at phone address `imageBase`, with the writes of `read` (the
// peer's reading of a valid patch) made, each old part checked; empty where one is not valid,
// lies outside or finds other old bytes.
QByteArray ApplyAsThePeerReads(const QByteArray& firmware, const QJsonObject& read,
                               std::uint32_t imageBase = 0x44140000);

} // namespace glyphsmith::test
