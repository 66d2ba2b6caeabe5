// A connection to the plant's server that falls: in the middle of a block write's COMMIT, or under every
// session at once (the server restarted). The faults are staged by a loopback TCP proxy that stands
// between the module and the test server and drops, on cue, what a real network or a restart would.
// And the plant-wide write lock held by another workstation: the write waits a bounded time.
#include <data/AliasBanco.h>
#include <data/U_Datamodule_Library.h>
#include <data/U_Inconsistencia.h>
#include <data/quality/ComandoBloqueio.h>
#include <forms/quality/GravaBloqueio.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>
#include <tests/support/LabelFixture.h>
#include <tests/support/ScriptedDialogs.h>
#include <tests/support/TestPlant.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Forwards every connection made to its loopback port to the test server ($QC_TEST_PG), until it is
// destroyed or two minutes have passed. On cue it loses the answer to the next COMMIT (the server commits,
// the client never hears it), or the COMMIT itself (the server rolls back), closing both sides; it cuts
// every open connection; it refuses new ones (a server that is down).
class ProxyTcp
{
public:
    enum class NoCommit { Encaminha, PerdeResposta, PerdePedido };

    ProxyTcp()
    {
        const QRegularExpressionMatch porta =
            QRegularExpression(QStringLiteral("port=(\\d+)")).match(qEnvironmentVariable("QC_TEST_PG"));
        m_destino = porta.captured(1).toInt();
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        const int um = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a = endereco(0);
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 16) != 0)
            throw std::runtime_error("proxy: no loopback port");
        socklen_t n = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        m_laco = std::thread([this] { laco(); });
    }
    ~ProxyTcp()
    {
        m_parar = true;
        m_laco.join();
        for (const Par& p : m_pares)
            fecha(p);
        ::close(m_escuta);
    }
    ProxyTcp(const ProxyTcp&) = delete;
    ProxyTcp& operator=(const ProxyTcp&) = delete;

    int porta() const { return m_porta; }
    void noProximoCommit(NoCommit c) { m_noCommit = c; }
    void recusaNovas(bool recusa) { m_recusa = recusa; }
    // Returns once every connection open now is closed.
    void cortaTudo()
    {
        m_cortar = true;
        for (int i = 0; i < 200 && m_cortar; ++i)
            QThread::msleep(10);
    }

private:
    struct Par
    {
        int cliente = -1;
        int servidor = -1;
        bool descartaResposta = false;
        bool fechado = false;
    };

    static sockaddr_in endereco(int porta)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(porta));
        return a;
    }
    static void fecha(const Par& p)
    {
        ::close(p.cliente);
        ::close(p.servidor);
    }
    static bool envia(int fd, const char* dados, ssize_t n)
    {
        while (n > 0) {
            const ssize_t feito = ::send(fd, dados, size_t(n), MSG_NOSIGNAL);
            if (feito <= 0) return false;
            dados += feito;
            n -= feito;
        }
        return true;
    }
    // The simple-query message libpq sends for COMMIT: 'Q', length 11, "COMMIT", NUL.
    static bool ehCommit(const char* dados, ssize_t n)
    {
        static const QByteArray commit("Q\0\0\0\x0b"
                                       "COMMIT\0",
                                       12);
        return QByteArray::fromRawData(dados, qsizetype(n)).contains(commit);
    }

    void aceita()
    {
        const int cliente = ::accept(m_escuta, nullptr, nullptr);
        if (cliente < 0) return;
        if (m_recusa) {
            ::close(cliente);
            return;
        }
        const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = endereco(m_destino);
        if (::connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(cliente);
            ::close(servidor);
            return;
        }
        m_pares.push_back({cliente, servidor});
    }

    void laco()
    {
        QElapsedTimer vida;
        vida.start();
        char buffer[65536];
        while (!m_parar && vida.elapsed() < 120000) {
            if (m_cortar) {
                for (const Par& p : m_pares)
                    fecha(p);
                m_pares.clear();
                m_cortar = false;
            }
            std::vector<pollfd> fds{{m_escuta, POLLIN, 0}};
            for (const Par& p : m_pares) {
                fds.push_back({p.cliente, POLLIN, 0});
                fds.push_back({p.servidor, POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0) continue;
            const size_t pares = m_pares.size();
            for (size_t i = 0; i < pares; ++i) {
                Par& p = m_pares[i];
                if (fds[1 + 2 * i].revents) {
                    const ssize_t n = ::recv(p.cliente, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        p.fechado = true;
                    } else if (ehCommit(buffer, n) && m_noCommit != NoCommit::Encaminha) {
                        if (m_noCommit.exchange(NoCommit::Encaminha) == NoCommit::PerdePedido)
                            p.fechado = true;
                        else
                            p.descartaResposta = envia(p.servidor, buffer, n);
                    } else if (!envia(p.servidor, buffer, n)) {
                        p.fechado = true;
                    }
                }
                if (!p.fechado && fds[2 + 2 * i].revents) {
                    const ssize_t n = ::recv(p.servidor, buffer, sizeof buffer, 0);
                    if (n <= 0 || p.descartaResposta || !envia(p.cliente, buffer, n)) p.fechado = true;
                }
            }
            for (auto it = m_pares.begin(); it != m_pares.end();) {
                if (it->fechado) {
                    fecha(*it);
                    it = m_pares.erase(it);
                } else {
                    ++it;
                }
            }
            if (fds[0].revents) aceita();
        }
    }

    int m_escuta = -1;
    int m_porta = 0;
    int m_destino = 0;
    std::vector<Par> m_pares; // the loop's own
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_cortar{false};
    std::atomic<bool> m_recusa{false};
    std::atomic<NoCommit> m_noCommit{NoCommit::Encaminha};
    std::thread m_laco;
};

const QString kFalhaBloquear = QStringLiteral("Falha ao Bloquear os Produtos da Produção!");
const QString kPerdidaAdotada = QStringLiteral(
    "A conexão com o banco de dados foi perdida. Feche a tela e abra-a novamente para continuar.");
const QString kPerdidaPropria =
    QStringLiteral("A conexão com o banco de dados foi perdida. Ela será refeita na próxima operação.");

// The labels, sector and motive of one block write.
struct Bloqueio
{
    EntradaBloqueio entrada;
    QList<qint64> etiquetas;
};

// Makes the sector and motive on first use, two new labels each time.
class Bloqueios
{
public:
    explicit Bloqueios(TestPlant& plant) : m_fx(plant) {}
    Bloqueio novo(const QString& documento);

private:
    LabelFixture m_fx;
    qint64 m_setor = 0;
    qint64 m_motivo = 0;
};

Bloqueio Bloqueios::novo(const QString& documento)
{
    if (!m_setor) {
        m_setor = m_fx.setor(1, QStringLiteral("QUALIDADE"));
        m_motivo = m_fx.motivo(1, QStringLiteral("SUSPEITA"), QStringLiteral("B"));
    }
    Bloqueio b;
    b.etiquetas = {m_fx.etiqueta(), m_fx.etiqueta()};
    b.entrada.operacao = OperacaoBloqueio::Bloqueio;
    b.entrada.empresa = 1;
    b.entrada.setor = m_setor;
    b.entrada.motivo = m_motivo;
    b.entrada.documento = documento;
    b.entrada.observacao = QStringLiteral("lote sob suspeita");
    b.entrada.chaves = b.etiquetas;
    return b;
}

// What the plant holds of a block write: its records and its labels still flagged.
struct Gravado
{
    qint64 registros = 0;
    qint64 bloqueadas = 0;
    bool operator==(const Gravado&) const = default;
};

Gravado gravado(TestPlant& plant, const Bloqueio& b)
{
    Gravado g;
    g.registros = plant
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                             "WHERE NUMERO_DOCUMENTO = ?"),
                              {b.entrada.documento})
                      .toLongLong();
    g.bloqueadas = plant
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA "
                                              "WHERE BLOQUEADO = 1 AND ID_LOTE_ENTRADA IN (?, ?)"),
                               {b.etiquetas[0], b.etiquetas[1]})
                       .toLongLong();
    return g;
}

void PrintTo(const Gravado& g, std::ostream* os)
{
    *os << g.registros << " record(s), " << g.bloqueadas << " label(s) blocked";
}

class ConexaoPostgreSQL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestPlant::postgresAvailable())
            GTEST_SKIP() << "QC_TEST_PG not set: run the tests through scripts/test";
        qputenv("QC_ROLE_PASSWORD", testRolePassword().toUtf8());
        plant = std::make_unique<TestPlant>(Backend::PostgreSQL);
        proxy = std::make_unique<ProxyTcp>();
    }
    void TearDown() override
    {
        proxy.reset();
        plant.reset();
        qunsetenv("QC_ROLE_PASSWORD");
    }
    // The plant reached through the proxy.
    QString viaProxy() const
    {
        return plant->serverName() + QStringLiteral(" host=127.0.0.1 port=%1").arg(proxy->porta());
    }
    std::unique_ptr<TestPlant> plant;
    std::unique_ptr<ProxyTcp> proxy;
};

QVariant pergunta(const QString& sql)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({sql});
    q.open();
    return q.fieldValue(0);
}

} // namespace

// The answer to COMMIT never arrives: the write is reported as the server says it ended, asked on a
// second connection; when that cannot be asked either, the operator is told that it is not known.
TEST_F(ConexaoPostgreSQL, ACommitWhoseAnswerIsLostIsReportedAsTheServerEndedIt)
{
    struct Caso
    {
        const char* nome;
        ProxyTcp::NoCommit noCommit;
        bool servidorFora; // no new connection gets through after the fall
        bool gravou;
        QString mensagem;
        Gravado gravado;
    };
    const std::vector<Caso> casos{
        {"answer lost, write committed",
         ProxyTcp::NoCommit::PerdeResposta,
         false,
         true,
         QStringLiteral(
             "information: A gravação foi feita: o servidor a confirmou depois que a conexão caiu. ") +
             kPerdidaAdotada,
         {1, 2}},
        {"commit lost, write rolled back",
         ProxyTcp::NoCommit::PerdePedido,
         false,
         false,
         QStringLiteral("error: ") + kFalhaBloquear + QStringLiteral("\nNão gravado. ") + kPerdidaAdotada,
         {0, 0}},
        {"answer lost, server unreachable",
         ProxyTcp::NoCommit::PerdeResposta,
         true,
         false,
         QStringLiteral("error: Não se sabe se a gravação foi feita: a conexão com o banco de dados caiu "
                        "enquanto ela era confirmada e o servidor não pôde ser consultado. Verifique se os "
                        "dados foram gravados antes de repetir a operação."),
         {1, 2}},
    };
    Bloqueios bloqueios(*plant);
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Bloqueio b = bloqueios.novo(QStringLiteral("DOC-%1").arg(++n));
        auto sessao = platform::Session::openPostgres(viaProxy());
        platform::Database db(AliasBanco);
        db.adopt(sessao.get());
        ScriptedDialogs dialogs;
        proxy->recusaNovas(caso.servidorFora);
        proxy->noProximoCommit(caso.noCommit);
        ResultadoBloqueio resultado;
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_EQ(GravaBloqueio(b.entrada, resultado, kFalhaBloquear), caso.gravou);
        EXPECT_LT(relogio.elapsed(), 15000);
        EXPECT_EQ(dialogs.record, QStringList{caso.mensagem});
        EXPECT_EQ(gravado(*plant, b), caso.gravado);
        EXPECT_EQ(resultado.gravadas, caso.gravou ? 2 : 0);
        proxy->recusaNovas(false);
    }
}

// A server restart cuts every connection. The module's own connection tells the operator once, in
// Portuguese, and the next action connects again and prepares the new session as the first one.
TEST_F(ConexaoPostgreSQL, AfterARestartTheOwnConnectionIsMadeAgainByTheNextAction)
{
    TDataModule_Library dm;
    dm.Database1->setParams({QStringLiteral("SERVER NAME=") + viaProxy(),
                             QStringLiteral("USER NAME=") + plant->loginUser(),
                             QStringLiteral("DEFAULT COMPANY=7")});
    EXPECT_EQ(pergunta(QStringLiteral("SELECT get_empresa() FROM DUAL")).toInt(), 7);
    // The server process tells the sessions apart: a new session object may well take the old one's address.
    const qint64 primeira = pergunta(QStringLiteral("SELECT pg_backend_pid() FROM DUAL")).toLongLong();

    proxy->cortaTudo();
    QString tecnica;
    try {
        pergunta(QStringLiteral("SELECT 1 FROM DUAL"));
        ADD_FAILURE() << "the statement ran on a cut connection";
    } catch (const platform::ConnectionLost& e) {
        tecnica = e.message();
    }
    EXPECT_TRUE(dm.Database1->connectionLost());
    EXPECT_EQ(MensagemErro(tecnica), kPerdidaPropria);

    EXPECT_EQ(pergunta(QStringLiteral("SELECT get_empresa() FROM DUAL")).toInt(), 7);
    EXPECT_NE(pergunta(QStringLiteral("SELECT pg_backend_pid() FROM DUAL")).toLongLong(), primeira);
    EXPECT_EQ(pergunta(QStringLiteral("SELECT papel_atual() FROM DUAL")).toString(),
              QStringLiteral("KELDA_USER"));
    EXPECT_EQ(pergunta(QStringLiteral("SELECT nls_ativo() FROM DUAL")).toString(),
              QStringLiteral("PORTUGUESE"));
    EXPECT_FALSE(dm.Database1->adopted());
}

// The host's session cannot be made again by the module: every action after the fall says plainly
// that the screen must be opened again, and the error dialog's translation does not fail on it.
TEST_F(ConexaoPostgreSQL, AfterARestartTheHostsSessionAsksToOpenTheScreenAgain)
{
    const Bloqueio b = Bloqueios(*plant).novo(QStringLiteral("DOC-R"));
    auto sessao = platform::Session::openPostgres(viaProxy());
    platform::Database db(AliasBanco);
    db.adopt(sessao.get());
    EXPECT_EQ(pergunta(QStringLiteral("SELECT 1 FROM DUAL")).toInt(), 1);

    proxy->cortaTudo();
    QStringList lidas;
    for (int acao = 0; acao < 2; ++acao) {
        try {
            pergunta(QStringLiteral("SELECT 1 FROM DUAL"));
            ADD_FAILURE() << "the statement ran on a cut connection";
        } catch (const platform::ConnectionLost& e) {
            lidas << MensagemErro(e.message());
        }
    }
    EXPECT_EQ(lidas, (QStringList{kPerdidaAdotada, kPerdidaAdotada}));

    ScriptedDialogs dialogs;
    ResultadoBloqueio resultado;
    EXPECT_FALSE(GravaBloqueio(b.entrada, resultado, kFalhaBloquear));
    EXPECT_EQ(dialogs.record, QStringList{QStringLiteral("error: ") + kFalhaBloquear +
                                          QStringLiteral("\nNão gravado. ") + kPerdidaAdotada});
    EXPECT_EQ(gravado(*plant, b), (Gravado{0, 0}));
}

// The module's sessions, own or adopted, carry the installation's limits on waits; the write lock's
// own limit holds for its wait only.
TEST_F(ConexaoPostgreSQL, SessionsCarryTheInstallationsLimitsOnWaits)
{
    qputenv("QC_DB_STATEMENT_TIMEOUT", "120");
    qputenv("QC_DB_LOCK_TIMEOUT", "7");
    qputenv("QC_DB_IDLE_IN_TRANSACTION_TIMEOUT", "45");
    const std::vector<QVariant> esperados{QStringLiteral("2min"), QStringLiteral("7s"),
                                          QStringLiteral("45s")};
    auto limites = [] {
        return std::vector<QVariant>{
            pergunta(QStringLiteral("SELECT current_setting('statement_timeout')")),
            pergunta(QStringLiteral("SELECT current_setting('lock_timeout')")),
            pergunta(QStringLiteral("SELECT current_setting('idle_in_transaction_session_timeout')"))};
    };
    {
        auto sessao = plant->connect();
        platform::Database db(AliasBanco);
        db.adopt(sessao.get());
        EXPECT_EQ(limites(), esperados) << "adopted";
        // Inside a write's transaction the lock wait is the write's own, and the session's afterwards.
        sessao->begin();
        EXPECT_EQ(pergunta(QStringLiteral("SELECT trava_bloqueios(1500) FROM DUAL")).toInt(), 1);
        EXPECT_EQ(limites(), esperados) << "after the write lock";
        sessao->rollback();
    }
    {
        TDataModule_Library dm;
        dm.Database1->setParams({QStringLiteral("SERVER NAME=") + plant->serverName(),
                                 QStringLiteral("USER NAME=") + plant->loginUser()});
        EXPECT_EQ(limites(), esperados) << "own connection";
    }
    qunsetenv("QC_DB_STATEMENT_TIMEOUT");
    qunsetenv("QC_DB_LOCK_TIMEOUT");
    qunsetenv("QC_DB_IDLE_IN_TRANSACTION_TIMEOUT");
}

namespace {

class TravaOcupadaTest : public PlantTest
{
protected:
    void SetUp() override
    {
        // The engine's wait for the write lock, made short so that the test does not wait its half minute.
        platform::addSqliteInitializer(
            QStringLiteral("teste-espera-curta"),
            [](sqlite3* db, platform::Session&) { sqlite3_busy_timeout(db, 300); });
        qputenv("QC_BLOQUEIO_ESPERA_TRAVA", "1");
        PlantTest::SetUp();
    }
    void TearDown() override
    {
        PlantTest::TearDown();
        qunsetenv("QC_BLOQUEIO_ESPERA_TRAVA");
        platform::addSqliteInitializer(QStringLiteral("teste-espera-curta"),
                                       [](sqlite3*, platform::Session&) {});
    }
};

} // namespace

// Another workstation holds the plant-wide write lock longer than the write waits for it: nothing is
// written and the operator is asked to try again; once the lock is free the same write goes through.
TEST_P(TravaOcupadaTest, AWriteLockHeldElsewhereEndsTheWaitWithNothingWritten)
{
    const Bloqueio b = Bloqueios(*plant).novo(QStringLiteral("DOC-T"));
    // The other workstation's write, inside its transaction (on SQLite its BEGIN took the lock).
    auto outra = plant->connect();
    outra->begin();
    if (GetParam() == Backend::PostgreSQL)
        outra->execute(QStringLiteral("SELECT trava_bloqueios(0) FROM DUAL"), {});

    auto sessao = plant->connect();
    platform::Database db(AliasBanco);
    db.adopt(sessao.get());
    ScriptedDialogs dialogs;
    ResultadoBloqueio resultado;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(GravaBloqueio(b.entrada, resultado, kFalhaBloquear));
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(dialogs.record, QStringList{QStringLiteral("error: ") + kFalhaBloquear +
                                          QStringLiteral("\nOutro usuário está gravando bloqueios. Tente "
                                                         "novamente em instantes.")});
    EXPECT_FALSE(sessao->inTransaction());
    outra->rollback();
    EXPECT_EQ(gravado(*plant, b), (Gravado{0, 0}));

    dialogs.record.clear();
    EXPECT_TRUE(GravaBloqueio(b.entrada, resultado, kFalhaBloquear));
    EXPECT_EQ(dialogs.record, QStringList{});
    EXPECT_EQ(gravado(*plant, b), (Gravado{1, 2}));
}

INSTANTIATE_ON_BOTH_BACKENDS(TravaOcupadaTest);
