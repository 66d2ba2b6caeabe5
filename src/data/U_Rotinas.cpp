#include "U_Rotinas.h"

#include <Exception.h>
#include <Query.h>

using platform::Query;

QString TextoValor(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(FormatoDataCurta);
        return dt.toString(FormatoDataCurta + QStringLiteral(" HH:mm:ss"));
    }
    case QMetaType::QDate:
        return valor.toDate().toString(FormatoDataCurta);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default:
        return valor.toString();
    }
}

QString NomeEmpresa(double empresa)
{
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    q.setSql({QStringLiteral("select RAZAO_SOCIAL NOME from KELDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setFloat(empresa);
    q.open();
    if (q.isEmpty())
        return {};
    // Capitals of a to z only, as the rest of the suite writes company names.
    QString nome = q.asString(QStringLiteral("NOME"));
    for (QChar& c : nome)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return nome;
}

QVariant BuscaDescricao(const QString& tabela, const QString& coluna, const QString& chave, const QVariant& valor,
                        const QString& condicao)
{
    Query q;
    QStringList sql{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") +
                    chave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    q.setSql(sql);
    q.paramByName(QStringLiteral("1")).setText(TextoValor(valor));
    q.open();
    if (q.isEmpty())
        return {};
    return q.fieldValue(0);
}

int EmpresaAtual()
{
    Query q;
    q.setSql({QStringLiteral("select get_empresa() EMPRESA from dual")});
    q.open();
    return int(q.asInteger(QStringLiteral("EMPRESA")));
}

QDateTime DataHoraServidor()
{
    Query q;
    q.setSql({QStringLiteral("SELECT sysdate() \"Data\" FROM DUAL")});
    q.open();
    return q.asDateTime(QStringLiteral("Data"));
}

void LimpaClausulaIn(int chave)
{
    Query q;
    q.setSql({QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q.paramByName(QStringLiteral("Chave")).setInteger(chave);
    q.execSQL();
}

void InsereClausulaIn(int chave, const QVariant& valor)
{
    QString coluna;
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw platform::Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q;
    q.setSql({QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN ( CHAVE , "), coluna,
              QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setText(TextoValor(valor));
    q.execSQL();
}
