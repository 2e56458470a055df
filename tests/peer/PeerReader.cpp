#include "PeerReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glyphsmith::test {

QList<QJsonObject> ReadWithPeer(const QList<QByteArray>& patches)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QDir peer(QStringLiteral(PEER_DIR));
    if (node.isEmpty() || !peer.exists(QStringLiteral("node_modules/@sie-js/vkp/package.json"))) {
        ADD_FAILURE() << "The peer parser is not installed: scripts/setup.sh installs node and runs \"npm ci\" in "
                      << PEER_DIR;
        return {};
    }
    QTemporaryDir folder;
    QFile batch(folder.filePath(QStringLiteral("batch")));
    if (!batch.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write the batch of patches";
        return {};
    }
    for (const QByteArray& patch : patches)
        batch.write(QByteArray::number(patch.size()) + '\n' + patch);
    batch.close();
    QProcess process;
    process.start(node, {peer.filePath(QStringLiteral("ReadWithPeer.mjs")), batch.fileName()});
    process.waitForFinished(300000);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "the peer failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QList<QJsonObject> results;
    for (const QByteArray& line : output.split('\n'))
        if (!line.isEmpty())
            results.append(QJsonDocument::fromJson(line).object());
    return results;
}

QByteArray ApplyAsThePeerReads(const QByteArray& firmware, const QJsonObject& read, std::uint32_t imageBase)
{
    if (!read.value(QStringLiteral("valid")).toBool())
        return {};
    QByteArray patched = firmware;
    for (const QJsonValue& value : read.value(QStringLiteral("writes")).toArray()) {
        const QJsonArray write = value.toArray();
        if (!write.at(1).isDouble())
            return {};
        const qint64 at = qint64(write.at(1).toDouble()) - imageBase;
        const QByteArray old = QByteArray::fromHex(write.at(2).toString().toLatin1());
        const QByteArray bytes = QByteArray::fromHex(write.at(3).toString().toLatin1());
        if (at < 0 || at + bytes.size() > patched.size() || (!old.isEmpty() && patched.mid(at, old.size()) != old))
            return {};
        patched.replace(at, bytes.size(), bytes);
    }
    return patched;
}

} // namespace glyphsmith::test
