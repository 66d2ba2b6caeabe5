#include <data/U_Inconsistencia.h>

#include <data/AliasBanco.h>
#include <platform/core/Exception.h>
#include <platform/db/Database.h>
#include <platform/db/Query.h>

#include <QRegularExpression>

namespace {
void executa(const QString& sql)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({sql});
    q.execSQL();
}
} // namespace

namespace {
// An engine error that says the connection to the server is gone ("08006: ...", a server shut down
// with "57P01: ..."): the database that would translate it is not there to ask.
bool ErroDeConexao(const QString& mensagem)
{
    static const QRegularExpression codigo(QStringLiteral("^(08[0-9A-Z]{3}|57P0[1-3]): "));
    return codigo.match(mensagem).hasMatch();
}

QString TextoConexaoPerdida(const platform::Database* banco)
{
    if (banco) return banco->connectionLostText();
    return QStringLiteral("A conexão com o banco de dados foi perdida.");
}
} // namespace

QString MensagemErro(const QString& mensagemTecnica)
{
    const platform::Database* banco = platform::Database::find(AliasBanco);
    if (ErroDeConexao(mensagemTecnica)) return TextoConexaoPerdida(banco);
    // Our own text about the lost connection (the session cannot run the translation either).
    if (banco && banco->connectionLost()) return mensagemTecnica;
    try {
        platform::Query q(nullptr, AliasBanco);
        q.setSql({QStringLiteral("select mensagem_erro(:1) mensagem from dual")});
        q.paramByName(QStringLiteral("1")).setText(mensagemTecnica);
        q.open();
        return q.asString(QStringLiteral("mensagem"));
    } catch (const platform::DatabaseError& e) {
        // No server to ask (it fell meanwhile, or a new connection could not be made): a text of our own
        // stands in for an engine's coded text; our own texts are shown as they are.
        if (!e.code().startsWith(QStringLiteral("08"))) throw;
        static const QRegularExpression codificada(QStringLiteral("^([0-9A-Z]{5}|SQLITE_[A-Z_]+): "));
        return codificada.match(mensagemTecnica).hasMatch() ? TextoConexaoPerdida(banco) : mensagemTecnica;
    }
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
