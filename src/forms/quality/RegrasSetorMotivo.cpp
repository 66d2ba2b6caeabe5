/*
 * Checks a sector or motive code typed in a numeric field against the registered records, then
 * either shows its description in the caption beside the field or refuses the value. The checks
 * run in a fixed order: empty, unknown, inactive and, for motives only, the wrong kind. A refusal
 * warns, empties the caption, returns the operator to the field and ends with a silent abort.
 */
#include <forms/quality/RegrasSetorMotivo.h>

#include <data/quality/CamposCodigoSQL.h>
#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/NumericEdit.h>

#include <QLabel>

void RecusaCampo(const QString& aviso, QLabel* legenda, QWidget* campo)
{
    platform::Dialogs::current().warning(aviso);
    legenda->clear();
    // A disabled or hidden field cannot take the focus, so it is skipped and the caption alone
    // shows the refusal.
    if (campo->isEnabled() && campo->isVisible()) campo->setFocus();
    platform::abortSilently();
}

qint64 SaiSetorResponsavel(platform::NumericEdit* edit, QLabel* legenda, const QString& vazio)
{
    if (edit->value() == 0) {
        legenda->setText(vazio);
        return 0;
    }
    const auto setor = CamposCodigoSQL::SetorCadastrado(qint64(edit->value()));
    // RecusaCampo never returns, so the dereferences below run only with a found record.
    if (!setor) RecusaCampo(QStringLiteral("Setor Responsável inválido ou não cadastrado."), legenda, edit);
    if (!setor->ativo)
        RecusaCampo(QStringLiteral("Setor Responsável ") + setor->descricao +
                        QStringLiteral(" inativo no sistema."),
                    legenda, edit);
    legenda->setText(setor->descricao);
    return setor->id;
}

qint64 SaiMotivo(platform::NumericEdit* edit, QLabel* legenda, const QString& vazio, const QString& campo,
                 Operacao tipo)
{
    if (edit->value() == 0) {
        legenda->setText(vazio);
        return 0;
    }
    const auto motivo = CamposCodigoSQL::MotivoCadastrado(qint64(edit->value()));
    if (!motivo) RecusaCampo(campo + QStringLiteral(" inválido ou não cadastrado."), legenda, edit);
    if (!motivo->ativo)
        RecusaCampo(campo + QStringLiteral(" ") + motivo->descricao + QStringLiteral(" inativo no sistema."),
                    legenda, edit);
    // Example: with `tipo` Desbloqueio, a registered, active motive of the blocking kind ends here
    // with "... não é do tipo de Desbloqueio."
    if (motivo->tipo != tipo)
        RecusaCampo(
            QStringLiteral("Motivo Bloqueio ") + motivo->descricao + QStringLiteral(" não é do tipo de ") +
                (tipo == Operacao::Bloqueio ? QStringLiteral("Bloqueio.") : QStringLiteral("Desbloqueio.")),
            legenda, edit);
    legenda->setText(motivo->descricao);
    return motivo->id;
}
