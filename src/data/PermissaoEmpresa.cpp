/*
 * Answers company-permission questions with one-row queries on the module's connection named by
 * AliasBanco. Permitida and Recusada both ask the database routine permissao_empresa, but they
 * treat unknown codes differently. DaEtiqueta and DoRegistro share empresaDe, which binds its key
 * to :CHAVE. Condicao only builds SQL text and runs nothing.
 */
#include <data/PermissaoEmpresa.h>

#include <data/AliasBanco.h>
#include <platform/db/Query.h>

namespace PermissaoEmpresa {

namespace {

// The company of the one row `sql` reads with the key bound to :CHAVE; none without a row.
std::optional<CodigoEmpresa> empresaDe(const QString& sql, qint64 chave)
{
    platform::Query q(nullptr, AliasBanco);
    q.setText(sql);
    q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
    q.open();
    // A row whose CODIGO_EMPRESA is null gives none, the same as no row at all.
    if (q.isEmpty() || q.isNull(QStringLiteral("CODIGO_EMPRESA"))) return std::nullopt;
    return CodigoEmpresa(q.asInteger(QStringLiteral("CODIGO_EMPRESA")));
}

} // namespace

QString Mensagem(CodigoEmpresa empresa)
{
    return QStringLiteral("Usuário sem permissão para a empresa %1.").arg(empresa);
}

bool Permitida(CodigoEmpresa empresa)
{
    platform::Query q(nullptr, AliasBanco);
    q.setText(
        QStringLiteral("SELECT permissao_empresa(CAST(:CODIGO_EMPRESA AS INTEGER)) PERMITIDA FROM DUAL"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    q.open();
    // An empty result gives false, and only the value 1 counts as permitted.
    return !q.isEmpty() && q.asInteger(QStringLiteral("PERMITIDA")) == 1;
}

bool Recusada(CodigoEmpresa empresa)
{
    platform::Query q(nullptr, AliasBanco);
    q.setText(QStringLiteral("SELECT COUNT(*) QTDE FROM KELDA_FIS.EMPRESA E "
                             "WHERE E.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS INTEGER) "
                             "AND permissao_empresa(E.CODIGO_EMPRESA) = 0"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    q.open();
    // COUNT always returns one row, so no empty check is needed. A code that is not in EMPRESA
    // counts 0 and is therefore not refused.
    return q.asInteger(QStringLiteral("QTDE")) > 0;
}

std::optional<CodigoEmpresa> DaEtiqueta(qint64 idLoteEntrada)
{
    return empresaDe(QStringLiteral("SELECT AL.CODIGO_EMPRESA FROM KELDA_PCP.LOTE_ENTRADA LE "
                                    "JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = "
                                    "LE.CODIGO_ALMOXARIFADO WHERE LE.ID_LOTE_ENTRADA = :CHAVE"),
                     idLoteEntrada);
}

std::optional<CodigoEmpresa> DoRegistro(qint64 idBloqueioLoteEntrada)
{
    return empresaDe(QStringLiteral("SELECT B.CODIGO_EMPRESA FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
                                    "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA = :CHAVE"),
                     idBloqueioLoteEntrada);
}

QString Condicao(const QString& coluna)
{
    // The column is spliced into the text rather than bound. For example,
    // Condicao("X.CODIGO_EMPRESA") gives " AND X.CODIGO_EMPRESA IN (SELECT ...)".
    return QStringLiteral(" AND ") + coluna +
           QStringLiteral(" IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)");
}

} // namespace PermissaoEmpresa
