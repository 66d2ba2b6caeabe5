/*
 * Routines that screens share; each opens its own Query on AliasBanco. TextoValor turns a value
 * into the text that BuscaDescricao and InsereClausulaIn bind as parameters. The key lists in
 * KELDA.CLAUSULA_IN are filled by the two InsereClausulaIn overloads and emptied by
 * LimpaClausulaIn under the same chave.
 */
#include <data/U_Rotinas.h>

#include <data/AliasBanco.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>

using platform::Query;

QString TextoValor(const QVariant& valor)
{
    // A null value yields an empty string, so it binds as empty text.
    if (valor.isNull()) return {};
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        // A value at 00:00:00 gives the date alone; at 14:05:30 it gives the date followed by "
        // 14:05:30".
        if (dt.time() == QTime(0, 0)) return dt.toString(FormatoDataCurta);
        return dt.toString(FormatoDataCurta + QStringLiteral(" HH:mm:ss"));
    }
    case QMetaType::QDate:
        return valor.toDate().toString(FormatoDataCurta);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        // A whole number loses its fraction (3.0 gives "3"); others keep up to 15 significant
        // digits (2.5 gives "2.5").
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default:
        return valor.toString();
    }
}

QString NomeEmpresa(CodigoEmpresa empresa)
{
    // A code of zero or below stands for all companies, and no query runs.
    if (empresa <= 0) return QStringLiteral("<Todas>");
    Query q(nullptr, AliasBanco);
    q.setSql(
        {QStringLiteral("select RAZAO_SOCIAL NOME from KELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setFloat(empresa);
    q.open();
    if (q.isEmpty()) return {};
    // Capitals of a to z only, as the rest of the suite writes company names.
    QString nome = q.asString(QStringLiteral("NOME"));
    // Only ASCII a to z are shifted, by the 32 code points between the two cases; accented letters
    // stay as stored.
    for (QChar& c : nome)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return nome;
}

QVariant BuscaDescricao(const QString& tabela, const QString& coluna, const QString& chave,
                        const QVariant& valor, const QString& condicao)
{
    Query q(nullptr, AliasBanco);
    // Table, column and key are pasted into the text; only the value is bound.
    QStringList sql{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                    QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from escaping the key comparison.
    if (!condicao.isEmpty()) sql << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    q.setSql(sql);
    q.paramByName(QStringLiteral("1")).setText(TextoValor(valor));
    q.open();
    if (q.isEmpty()) return {};
    return q.fieldValue(0);
}

CodigoEmpresa EmpresaAtual()
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("select get_empresa() EMPRESA from dual")});
    q.open();
    return CodigoEmpresa(q.asInteger(QStringLiteral("EMPRESA")));
}

QDateTime DataHoraServidor()
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT sysdate() \"Data\" FROM DUAL")});
    q.open();
    return q.asDateTime(QStringLiteral("Data"));
}

void LimpaClausulaIn(int chave)
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q.paramByName(QStringLiteral("Chave")).setInteger(chave);
    q.execSQL();
}

namespace {

// The column of KELDA.CLAUSULA_IN that holds a value of this kind.
QString colunaClausulaIn(const QVariant& valor)
{
    // A null value falls to UnknownType and raises, like any kind not listed.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return QStringLiteral("NUMERO");
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return QStringLiteral("DATA");
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QStringLiteral("CARACTER");
    default:
        throw platform::Exception(QStringLiteral("Tipo de dado inválido!"));
    }
}

} // namespace

void InsereClausulaIn(int chave, const QVariant& valor)
{
    const QString coluna = colunaClausulaIn(valor);
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN ( CHAVE , "),
              coluna == QStringLiteral("DATA") ? QStringLiteral("DATA )") : coluna + QStringLiteral(" ) "),
              QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
    // The value always goes as text through TextoValor, so a date travels as dd/MM/yyyy.
    q.paramByName(QStringLiteral("DADOS")).setText(TextoValor(valor));
    q.execSQL();
}

void InsereClausulaIn(int chave, const QList<QVariant>& valores)
{
    QStringList colunas;
    // Every value is classified before the first statement, so a refused value anywhere raises
    // before any row is inserted.
    for (const QVariant& v : valores)
        colunas << colunaClausulaIn(v);
    // Runs of values of one kind go in one statement each, a few hundred rows at most.
    constexpr qsizetype kLinhasPorComando = 500;
    for (qsizetype inicio = 0; inicio < valores.size();) {
        qsizetype fim = inicio + 1;
        // A run ends at a change of column or at 500 rows. For example, [1, 2, "a", 3] gives three
        // statements (NUMERO for 1 and 2, CARACTER for "a", NUMERO for 3), and 1200 numbers give
        // runs of 500, 500 and 200.
        while (fim < valores.size() && fim - inicio < kLinhasPorComando && colunas[fim] == colunas[inicio])
            ++fim;
        QStringList sql{
            QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN ( CHAVE , %1 ) VALUES").arg(colunas[inicio])};
        // Each row gets its own :DADOSn placeholder, numbered from 0 within the run, with a comma
        // before every row but the first.
        for (qsizetype i = inicio; i < fim; ++i)
            sql << QStringLiteral("%1( :CHAVE , :DADOS%2 )")
                       .arg(i > inicio ? QStringLiteral(", ") : QString())
                       .arg(i - inicio);
        Query q(nullptr, AliasBanco);
        q.setSql(sql);
        // Parameters in the order they first appear: CHAVE, DADOS0, DADOS1, ...
        q.param(0).setInteger(chave);
        // The value at DADOSk is parameter k+1, since parameter 0 is CHAVE.
        for (qsizetype i = inicio; i < fim; ++i)
            q.param(int(i - inicio) + 1).setText(TextoValor(valores[i]));
        q.execSQL();
        inicio = fim;
    }
}
