// The bash completion of glyphsmith-cli, in the bash-completion package's style: commands,
// each command's options, and file names filtered by what an argument or a value names.
#include "../CommandLine.h"
#include "Manuals.h"

#include <map>

namespace glyphsmith::cli {

namespace {

// What completes a value of this kind; empty for values that are not files.
QString Completer(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Firmware: return QStringLiteral("_filedir '@(raw|mbn|bin)'");
    case ValueKind::Png: return QStringLiteral("_filedir png");
    case ValueKind::Project: return QStringLiteral("_filedir imt");
    case ValueKind::Patch: return QStringLiteral("_filedir vkp");
    case ValueKind::NamesFile: return QStringLiteral("_filedir xml");
    case ValueKind::Folder: return QStringLiteral("_filedir -d");
    case ValueKind::AnyFile: return QStringLiteral("_filedir");
    // PICTURE=FILE.png: the file after the "=". Readline replaces only what follows the
    // last word break; where "=" is none, the picture goes in front of every file again.
    case ValueKind::PictureFile:
        return QStringLiteral(
            "if [[ $cur == *=* ]]; then\n"
            "                local picture=${cur%%=*}=\n"
            "                cur=${cur#*=}\n"
            "                _filedir png\n"
            "                [[ $COMP_WORDBREAKS == *=* ]] || COMPREPLY=(\"${COMPREPLY[@]/#/$picture}\")\n"
            "            fi");
    default: return {};
    }
}

// "a | b | c) action ;;" for every action, its patterns in the order first met.
QString CaseArms(const std::vector<std::pair<QString, QString>>& patternsAndActions)
{
    std::vector<QString> order;
    std::map<QString, QStringList> patterns;
    for (const auto& [pattern, action] : patternsAndActions) {
        if (!patterns.count(action))
            order.push_back(action);
        patterns[action].append(pattern);
    }
    QString text;
    for (const QString& action : order)
        text += QStringLiteral("        %1)\n            %2\n            ;;\n")
                    .arg(patterns[action].join(QStringLiteral(" | ")), action);
    return text;
}

} // namespace

QString BashCompletion()
{
    QStringList names;
    QString commandArms;
    std::vector<std::pair<QString, QString>> valueArms;
    std::vector<std::pair<QString, QString>> positionArms;
    for (const CommandInfo& command : Commands()) {
        const QString name = QLatin1String(command.name);
        names.append(name);
        QStringList options;
        QStringList valued;
        for (const OptionInfo& option : command.options) {
            const QString dashed = QStringLiteral("--") + QLatin1String(option.name);
            options.append(dashed);
            if (option.kind == ValueKind::None)
                continue;
            valued.append(dashed);
            const QString completer = Completer(option.kind);
            // A value that is not a file completes to nothing.
            valueArms.emplace_back(name + QLatin1Char(',') + dashed,
                                   completer.isEmpty() ? QStringLiteral("return")
                                                       : completer + QStringLiteral("\n            return"));
        }
        options.append(QStringLiteral("--help"));
        commandArms
            += QStringLiteral("        %1)\n            options='%2'\n            valued='%3'\n            ;;\n")
                   .arg(name, options.join(QLatin1Char(' ')), valued.join(QLatin1Char(' ')));
        for (std::size_t i = 0; i < command.arguments.size(); ++i) {
            const QString completer = Completer(command.arguments[i].kind);
            if (!completer.isEmpty())
                positionArms.emplace_back(name + QLatin1Char(',') + QString::number(i), completer);
        }
    }

    QString script = QStringLiteral(
                         "# bash completion for glyphsmith-cli                      -*- shell-script -*-\n"
                         "# Made from the program's command table with its manual pages; not edited by hand.\n"
                         "\n"
                         "_glyphsmith_cli()\n"
                         "{\n"
                         "    local cur prev words cword split\n"
                         "    _init_completion -s -n = || return\n"
                         "\n"
                         "    if ((cword == 1)); then\n"
                         "        COMPREPLY=($(compgen -W '%1 --help --version' -- \"$cur\"))\n"
                         "        return\n"
                         "    fi\n"
                         "\n"
                         "    local command=${words[1]} options valued\n"
                         "    case $command in\n")
                         .arg(names.join(QLatin1Char(' ')));
    script += commandArms;
    script += QStringLiteral(
        "        *) return ;;\n"
        "    esac\n"
        "\n"
        "    # The value of an option.\n"
        "    case $command,$prev in\n");
    script += CaseArms(valueArms);
    script += QStringLiteral(
        "    esac\n"
        "    $split && return\n"
        "\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "\n"
        "    # Which argument this is: the words before it that are neither options nor their values.\n"
        "    local i position=0\n"
        "    for ((i = 2; i < cword; i++)); do\n"
        "        if [[ ${words[i]} == --*=* ]]; then\n"
        "            continue\n"
        "        elif [[ ${words[i]} == -* ]]; then\n"
        "            [[ \" $valued \" == *\" ${words[i]} \"* ]] && ((i++))\n"
        "        else\n"
        "            ((position++))\n"
        "        fi\n"
        "    done\n"
        "    case $command,$position in\n");
    script += CaseArms(positionArms);
    script += QStringLiteral(
        "    esac\n"
        "} &&\n"
        "    complete -F _glyphsmith_cli glyphsmith-cli\n"
        "\n"
        "# ex: filetype=sh\n");
    return script;
}

} // namespace glyphsmith::cli
