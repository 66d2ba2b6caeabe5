#include <data/U_Inconsistencia.h>

#include <data/AliasBanco.h>
#include <platform/db/Query.h>

namespace {
void executa(const QString& sql)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({sql});
    q.execSQL();
}
} // namespace

QString MensagemErro(const QString& mensagemTecnica)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("select mensagem_erro(:1) mensagem from dual")});
    q.paramByName(QStringLiteral("1")).setText(mensagemTecnica);
    q.open();
    return q.asString(QStringLiteral("mensagem"));
}

void GravaInconsistencia()
{
    executa(QStringLiteral("SELECT grava_inconsistencia() FROM DUAL"));
}

void ZeraInconsistencia()
{
    executa(QStringLiteral("SELECT zera_inconsistencia() FROM DUAL"));
    executa(QStringLiteral("DELETE FROM KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
}

QStringList ConsultaInconsistenciaSQL()
{
    return {QStringLiteral("select i.*, SUBSTR(i.descricao_erro, 1, 250) DESCRICAO"),
            QStringLiteral("from kelda_fis.inconsistencia_contabilizacao i"),
            QStringLiteral("order by i.data, i.especie")};
}
