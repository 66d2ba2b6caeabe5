/*
 * Turns a FiltroEtiquetas into the label query and re-reads parts of its result. SecoesDoFiltro
 * gives each named template section an on or off state from the filter. PreparaConsultaEtiquetas
 * rewrites the query text once with those states, binds only the parameters of the sections that
 * are on, and picks whether rows sharing a label number are counted here or by the engine. The
 * tables kCodigos and kPeriodos drive both the section states and the bindings, so an entry added
 * there stays in step in both places. LeEtiquetas runs the same preparation limited to a key list,
 * and MesclaEtiquetas splices those rows into an earlier result.
 */
#include <data/quality/ConsultaEtiquetas.h>

#include <data/AliasBanco.h>
#include <data/U_Rotinas.h>
#include <data/quality/ComandoBloqueio.h>
#include <data/quality/U_ConsultaEtiquetasSQL.h>
#include <platform/db/Query.h>
#include <platform/db/Session.h>

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace {

// True when the text holds something other than blanks, so " " counts as not given. Only the
// traceability and SIF texts use this; the other texts count as given as soon as they are not
// empty.
bool informado(const QString& texto)
{
    return !texto.trimmed().isEmpty();
}

// A code filter's section and parameter; the code is bound as a floating value, as the codes of the
// template's columns are compared.
struct FiltroCodigo
{
    const char* secao;
    const char* parametro;
    // Null only in the company entry, because empresa is a CodigoEmpresa rather than a qint64;
    // codigo() reads the company itself in that case.
    qint64 FiltroEtiquetas::*campo;
};

// In the order the search has always applied them; the order decides nothing any more but reads like
// the screen's panel.
constexpr FiltroCodigo kCodigos[] = {
    {"P_EMPRESA", "CODIGO_EMPRESA", nullptr}, // company: an int, handled below
    {"P_ALMOXARIFADO", "CODIGO_ALMOXARIFADO", &FiltroEtiquetas::almoxarifado},
    {"P_CAMARA", "ID_CAMARA", &FiltroEtiquetas::camara},
    {"P_ENDERECO", "ID_ENDERECO_ALMOXARIFADO", &FiltroEtiquetas::endereco},
    {"P_PALLET", "ID_PALLET", &FiltroEtiquetas::pallet},
    {"P_ORDEM_PRODUCAO", "ID_TABELA_PCP", &FiltroEtiquetas::ordemProducao},
    {"P_ORDEM_VENDA", "ID_ORDEM_VENDA", &FiltroEtiquetas::ordemVenda},
    {"P_DESTINO", "ID_DESTINO_ABATE", &FiltroEtiquetas::destino},
    {"P_PRODUTO", "CODIGO_PRODUTO", &FiltroEtiquetas::produto},
    {"P_RECEPCAO", "ID_RECEPCAO_PRODUTO", &FiltroEtiquetas::recepcao},
    {"P_BO", "ID_BOLETIM_OCORRENCIA_DEV", &FiltroEtiquetas::boletim},
    {"P_ORDEM_RECEBIMENTO", "ID_RECEPCAO_ORIGEM", &FiltroEtiquetas::ordemRecebimento},
    {"P_ID_RASTREIO_ORIGEM", "ID_RASTREIO_ORIGEM", &FiltroEtiquetas::rastreioOrigem},
};

// Reads the entry's member through its pointer to member, or the company when the entry has none,
// widened to qint64 so every code is tested and bound the same way.
qint64 codigo(const FiltroEtiquetas& f, const FiltroCodigo& c)
{
    return c.campo ? f.*(c.campo) : qint64(f.empresa);
}

// A date filter's section and its start and end parameter names. The section is on only when the
// Periodo reports itself informado, and then both ends are bound.
struct FiltroPeriodo
{
    const char* secao;
    const char* inicio;
    const char* fim;
    Periodo FiltroEtiquetas::*campo;
};

constexpr FiltroPeriodo kPeriodos[] = {
    {"P_DATA_BLOQUEIO", "DATA_BLOQUEIO_INI", "DATA_BLOQUEIO_FIM", &FiltroEtiquetas::dataBloqueio},
    {"P_DATA_PRODUCAO", "DATA_PRODUCAO_INI", "DATA_PRODUCAO_FIM", &FiltroEtiquetas::dataProducao},
    {"P_DATA_ABATE", "DATA_ABATE_INI", "DATA_ABATE_FIM", &FiltroEtiquetas::dataAbate},
};

// The "sem linha" choice wins over the line code: with semLinhaProducao set, P_LINHA_PRODUCAO
// stays off and ID_LINHA_PRODUCAO is not bound, even when linhaProducao is greater than 0.
bool linhaInformada(const FiltroEtiquetas& f)
{
    return !f.semLinhaProducao && f.linhaProducao > 0;
}

QString nome(const char* s)
{
    return QString::fromLatin1(s);
}

// A column of the labels search's rows, by name.
int colunaDe(const platform::ResultSet& rs, const char* nome)
{
    for (int c = 0; c < rs.columnCount(); ++c)
        if (rs.columns[size_t(c)].name.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) return c;
    // Throws with the missing name instead of returning -1, so a query that lacks a column the
    // merge or the count needs fails at once. The name match ignores case.
    throw std::logic_error(nome);
}

} // namespace

EstadoSecoes SecoesDoFiltro(const FiltroEtiquetas& f)
{
    EstadoSecoes e;
    // Every section starts off, so that no state survives from an earlier search.
    for (const QString& s : SecoesConsultaEtiquetas())
        e.insert(s, false);
    // The company takes part through codigo(), so an empresa of 0 leaves P_EMPRESA off like any
    // other code.
    for (const FiltroCodigo& c : kCodigos)
        e[nome(c.secao)] = codigo(f, c) > 0;
    for (const FiltroPeriodo& p : kPeriodos)
        e[nome(p.secao)] = (f.*(p.campo)).informado();
    e[QStringLiteral("P_LINHA_PRODUCAO")] = linhaInformada(f);
    e[QStringLiteral("P_SEM_LINHA_PRODUCAO")] = f.semLinhaProducao;
    e[QStringLiteral("P_ETIQUETA")] = !f.numeroCaixa.isEmpty();
    e[QStringLiteral("P_RASTREABILIDADE")] = informado(f.rastreabilidade);
    e[QStringLiteral("P_SIF")] = informado(f.sif);
    e[QStringLiteral("P_ETIQUETAS_ATIVAS")] = f.etiquetasAtivas;
    e[QStringLiteral("P_DOCUMENTO_ORIGEM")] = !f.documentoOrigem.isEmpty();
    e[QStringLiteral("P_LOTE_ORIGEM")] = !f.loteOrigem.isEmpty();
    e[QStringLiteral("P_SIF_ORIGEM")] = f.sifOrigem > 0;
    e[QStringLiteral("P_LISTA_ATUALIZACAO")] = f.somenteListaAtualizacao;
    // On exactly when the traceability or SIF text is given. That is the case where the engine
    // counts rows by number and PreparaConsultaEtiquetas clears completeRows.
    e[QStringLiteral("P_CONTA_NUMERO")] = !AtualizaPorEtiquetas(f);
    return e;
}

// Situation is not a section, so it never counts here. P_CONTA_NUMERO is only on together with
// P_RASTREABILIDADE or P_SIF, so it adds no case of its own.
bool UsaFiltro(const FiltroEtiquetas& f)
{
    const EstadoSecoes e = SecoesDoFiltro(f);
    for (auto it = e.cbegin(); it != e.cend(); ++it) {
        if (!it.value()) continue;
        if (it.key() == QLatin1String("P_SEM_LINHA_PRODUCAO") ||
            it.key() == QLatin1String("P_ETIQUETAS_ATIVAS"))
            continue;
        return true;
    }
    return false;
}

void PreparaConsultaEtiquetas(platform::Query& q, const FiltroEtiquetas& f)
{
    const EstadoSecoes secoes = SecoesDoFiltro(f);
    // An empty query gets the template joined with CRLF plus a final CRLF. Otherwise its current
    // text is rewritten, so the section states of an earlier search are replaced by this filter's
    // states.
    const QString modelo = q.sql().isEmpty()
                               ? ConsultaEtiquetasSQL().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
                               : q.text();
    q.setText(DefineSecoes(modelo, secoes));

    auto param = [&q](const char* n) -> platform::Param& { return q.paramByName(nome(n)); };
    for (const FiltroCodigo& c : kCodigos)
        if (secoes.value(nome(c.secao))) param(c.parametro).setFloat(double(codigo(f, c)));
    if (linhaInformada(f)) param("ID_LINHA_PRODUCAO").setFloat(double(f.linhaProducao));
    for (const FiltroPeriodo& p : kPeriodos) {
        const Periodo& periodo = f.*(p.campo);
        if (!periodo.informado()) continue;
        param(p.inicio).setDate(periodo.inicio);
        param(p.fim).setDate(periodo.fim);
    }
    // Texts travel as typed: a leading blank is part of what is compared.
    if (!f.numeroCaixa.isEmpty()) param("NUMERO_CAIXA").setText(f.numeroCaixa);
    if (informado(f.rastreabilidade)) param("RASTREABILIDADE").setText(f.rastreabilidade);
    if (informado(f.sif)) param("SIF").setText(f.sif);
    if (!f.documentoOrigem.isEmpty()) param("DOCUMENTO_ORIGEM").setText(f.documentoOrigem);
    if (!f.loteOrigem.isEmpty()) param("LOTE_ORIGEM").setText(f.loteOrigem);
    // The section is switched on by the numeric sifOrigem, but the value bound is the text
    // sifOrigemTexto.
    if (f.sifOrigem > 0) param("SIF_ORIGEM").setText(f.sifOrigemTexto);
    // BLOQUEADO, selecionar and ATIVA_BLOQUEIO_DEVOLUCAO are bound on every call whatever the
    // sections are. BLOQUEADO carries the situation's enum value as a double.
    param("BLOQUEADO").setFloat(double(int(f.situacao)));
    param("selecionar").setInteger(0);
    param("ATIVA_BLOQUEIO_DEVOLUCAO").setInteger(f.ativaBloqueioDevolucao);
    if (secoes.value(QStringLiteral("P_CONTA_NUMERO")))
        q.completeRows = nullptr;
    else
        q.completeRows = ContaEtiquetasPorNumero;
}

bool AtualizaPorEtiquetas(const FiltroEtiquetas& f)
{
    return !informado(f.rastreabilidade) && !informado(f.sif);
}

// The filter is taken by value, so setting somenteListaAtualizacao does not touch the caller's
// copy.
platform::ResultSet LeEtiquetas(FiltroEtiquetas f, const QList<qint64>& chaves)
{
    f.somenteListaAtualizacao = true;
    platform::Query q(nullptr, AliasBanco);
    PreparaConsultaEtiquetas(q, f);
    // prepareOpen hands back the session, SQL and bound values. The statement runs inside
    // LeComListaChaves with the keys of list Atualizacao, so it reads while that list holds
    // `chaves`.
    const platform::Query::Statement comando = q.prepareOpen();
    return LeComListaChaves(*comando.session, ListaChaves::Atualizacao, chaves,
                            [&] { return comando.session->execute(comando.sql, comando.values); });
}

void ContaEtiquetasPorNumero(platform::ResultSet& linhas)
{
    const int cNumero = colunaDe(linhas, "NUMERO_CAIXA");
    const int cQtde = colunaDe(linhas, "QUANTIDADE_ETIQUETA");
    // Rows without a number count together, as the engine's partition puts them.
    QHash<QString, qint64> porNumero;
    std::vector<QString> numeros(size_t(linhas.rowCount()));
    for (int r = 0; r < linhas.rowCount(); ++r) {
        // The prefixes keep a null number apart from every text value. For example, numbers 5, 5
        // and null give the keys V5, V5 and N, and the counts 2, 2 and 1.
        numeros[size_t(r)] = linhas.isNull(r, cNumero)
                                 ? QStringLiteral("N")
                                 : QStringLiteral("V") + linhas.at(r, cNumero).toString();
        ++porNumero[numeros[size_t(r)]];
    }
    for (int r = 0; r < linhas.rowCount(); ++r) {
        const qint64 n = porNumero.value(numeros[size_t(r)]);
        // Writes only a null or differing count, so rows that are already right are left
        // untouched.
        if (linhas.isNull(r, cQtde) || linhas.at(r, cQtde).toLongLong() != n)
            linhas.set(r, cQtde, qlonglong(n));
    }
}

platform::ResultSet MesclaEtiquetas(const platform::ResultSet& atual, platform::ResultSet&& novas,
                                    const QList<qint64>& chaves)
{
    const int cId = colunaDe(atual, "ID_LOTE_ENTRADA");
    const int cNovasId = colunaDe(novas, "ID_LOTE_ENTRADA");
    const QSet<qint64> trocadas(chaves.cbegin(), chaves.cend());
    // The rows read again, by label, in the order they came.
    QHash<qint64, std::vector<int>> porEtiqueta;
    for (int r = 0; r < novas.rowCount(); ++r)
        porEtiqueta[novas.at(r, cNovasId).toLongLong()].push_back(atual.rowCount() + r);
    std::vector<int> ordem;
    ordem.reserve(size_t(atual.rowCount() + novas.rowCount()));
    for (int r = 0; r < atual.rowCount(); ++r) {
        const qint64 id = atual.at(r, cId).toLongLong();
        if (!trocadas.contains(id)) {
            ordem.push_back(r);
            continue;
        }
        // A label's new rows take the place of its first old one.
        auto it = porEtiqueta.find(id);
        // After a label's first old row takes its new rows, the entry is erased, so the label's
        // later old rows find nothing and drop out. For example, atual [A1, B, A2] with chaves {A}
        // and novas [A', A''] gives A', A'', B. A label with no new rows leaves, and new rows of
        // labels absent from atual are never placed.
        if (it == porEtiqueta.end()) continue;
        ordem.insert(ordem.end(), it->begin(), it->end());
        porEtiqueta.erase(it);
    }
    // Copies every row of atual and then appends novas, so the indexes in `ordem` address one
    // result set.
    platform::ResultSet todas = atual.rows([&] {
        std::vector<int> v(size_t(atual.rowCount()));
        for (int r = 0; r < atual.rowCount(); ++r)
            v[size_t(r)] = r;
        return v;
    }());
    todas.append(std::move(novas));
    platform::ResultSet mescladas = todas.rows(ordem);

    // Nothing marked, as after a new search; the label query counts the rows sharing a number when it
    // opens on them.
    const int cSel = colunaDe(mescladas, "SELECIONADO");
    for (int r = 0; r < mescladas.rowCount(); ++r)
        if (mescladas.at(r, cSel).toLongLong() != 0) mescladas.set(r, cSel, qlonglong(0));
    return mescladas;
}

bool PertenceOrdemRecebimento(qint64 ordem, ColunaRastreio coluna, const QString& valor)
{
    // Indexed by ColunaRastreio, so this array must follow the enum's order: IdRastreio,
    // Documento, Lote, Sif.
    const char* colunas[] = {"ID_RECEPCAO_ITEM_RASTREADO", "DOCUMENTO", "LOTE", "SIF"};
    const QVariant n = BuscaDescricao(QStringLiteral("KELDA_PCP.RECEPCAO_ITEM_RASTREADO"),
                                      QStringLiteral("count(1) qtde"), nome(colunas[int(coluna)]), valor,
                                      QStringLiteral("ID_RECEPCAO_PRODUTO = ") + LiteralNumerico(ordem));
    return n.toLongLong() > 0;
}

bool PertenceOrdemRecebimento(qint64 ordem, ColunaRastreio coluna, qint64 valor)
{
    // The number is compared through its decimal text, e.g. 42 as "42".
    return PertenceOrdemRecebimento(ordem, coluna, QString::number(valor));
}

int AtivaBloqueioDevolucao(CodigoEmpresa empresa)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("select coalesce(ativa_bloqueio_devolucao,0) ativa_bloqueio_devolucao"),
              QStringLiteral("  from kelda_ven.parametros"),
              QStringLiteral(" where codigo_empresa = :CODIGO_EMPRESA")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(double(empresa));
    q.open();
    // The coalesce turns a null switch into 0, and isEmpty turns a company without a parameters
    // row into 0.
    return q.isEmpty() ? 0 : int(q.asInteger(QStringLiteral("ATIVA_BLOQUEIO_DEVOLUCAO")));
}

QStringList ConsultaLinhasProducaoSQL()
{
    return {QStringLiteral("SELECT LP.ID_LINHA_PRODUCAO,"),
            QStringLiteral(
                "       CAST(LP.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || LP.DESCRICAO DESCRICAO,"),
            QStringLiteral("       LP.CODIGO_EMPRESA"),
            QStringLiteral("  FROM KELDA_PCP.LINHA_PRODUCAO LP"),
            QStringLiteral(" WHERE LP.ATIVA = 1"),
            QStringLiteral(
                "   AND LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)"),
            QStringLiteral(" ORDER BY LP.ID_LINHA_PRODUCAO")};
}

std::optional<EtiquetaLocalizada> LocalizaEtiqueta(const QString& texto)
{
    const QString t = texto.trimmed();
    // The check is made after trimming and is case-sensitive. " P12 " searches pallet 12, while
    // "p12" searches the label number "p12".
    const bool pallet = t.startsWith(QLatin1Char('P'));
    const QString numero = pallet ? t.mid(1) : t;
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT AL.CODIGO_EMPRESA, LE.CODIGO_ALMOXARIFADO, LE.SEQUENCIAL_PRODUTO, "
                             "PR.CODIGO_PRODUTO"),
              QStringLiteral("  FROM KELDA_PCP.LOTE_ENTRADA LE"),
              QStringLiteral(
                  "  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO"),
              QStringLiteral("  JOIN KELDA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
              QStringLiteral(" WHERE LE.CANCELADO = 0 AND LE.EXPEDIDO = 0"),
              pallet ? QStringLiteral("   AND LE.ID_PALLET = :NUMERO")
                     : QStringLiteral("   AND LE.NUMERO_CAIXA = :NUMERO")});
    if (pallet) {
        bool ok = false;
        const qlonglong n = numero.toLongLong(&ok);
        // A pallet text that does not parse binds NULL, and a comparison with NULL matches no row,
        // so the search returns nothing.
        if (ok)
            q.paramByName(QStringLiteral("NUMERO")).setInteger(n);
        else
            q.paramByName(QStringLiteral("NUMERO")).setNull(); // not a pallet number: finds nothing
    } else {
        q.paramByName(QStringLiteral("NUMERO")).setText(numero);
    }
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return EtiquetaLocalizada{CodigoEmpresa(q.asInteger(QStringLiteral("CODIGO_EMPRESA"))),
                              q.asInteger(QStringLiteral("CODIGO_ALMOXARIFADO")),
                              q.asInteger(QStringLiteral("CODIGO_PRODUTO"))};
}
