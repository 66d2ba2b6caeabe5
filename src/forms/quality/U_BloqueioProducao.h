#pragma once

#include <data/quality/ComandoBloqueio.h>
#include <data/quality/TiposQualidade.h>
#include <forms/common/C_Form5.h>
#include <platform/db/BackgroundOpen.h>
#include <platform/db/Query.h>
#include <platform/grid/ResultGrid.h>
#include <platform/widgets/DateEdit.h>
#include <platform/widgets/LinkLabel.h>
#include <platform/widgets/NumericEdit.h>
#include <platform/widgets/RadioGroup.h>
#include <platform/widgets/WaitCursor.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace Ui {
class TF_BloqueioProducao;
}
class ControleCampoCodigo;
struct FiltroEtiquetas;
class QChartView;

// The quality-control screen "Controle de Qualidade": labels, blocked documents and customer returns.
class TF_BloqueioProducao : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducao(QWidget* owner = nullptr);
    ~TF_BloqueioProducao() override;

    // Toolbar
    QToolButton* B_Localizar;
    QToolButton* B_Bloquear;
    QToolButton* B_Desbloquear;
    QToolButton* B_ConsultaEtiqueta;
    QToolButton* B_LimparFiltro;

    // Company bar
    QWidget* pnlFiltroPrincipal;
    platform::NumericEdit* edtEmpresa;
    QToolButton* btnEmpresa;
    QLabel* lblEmpresa;

    // Progress of a search reading in the background, with its cancel button.
    QFrame* pnlPesquisa;
    QProgressBar* pbPesquisa;
    QLabel* lblPesquisa;
    QPushButton* B_CancelarPesquisa;

    // What the last block or release wrote, in words, at the foot of the screen.
    QLabel* lblStatus;

    QTabWidget* PgC_ControleQualidade;
    QWidget* TbS_Etiquetas;
    QWidget* TbS_DocumentosBloqueados;
    QWidget* TbS_Devolucoes;

    // Labels tab: main filter panel
    QWidget* Panel4;
    platform::RadioGroup* RdG_Situacao;
    platform::NumericEdit* edtAlmoxarifado;
    QToolButton* btnAlmoxarifado;
    QLabel* lblAlmoxarifado;
    platform::NumericEdit* edtLinhaProd;
    QToolButton* btnLinhaProd;
    QLabel* lblLinhaProd;
    platform::NumericEdit* edtProduto;
    QToolButton* btnProduto;
    QLabel* txtProduto;
    platform::NumericEdit* edtOrdemProducao;
    QToolButton* btnOrdemProducao;
    QLabel* txtOrdemProducao;
    QCheckBox* ckbxListarSomenteProdSemLinha;
    platform::RadioGroup* RdG_SituacaoEtiquetas;
    platform::LinkLabel* lblDataBloqueio;
    QCheckBox* ckbDataBloqueio;
    platform::DateEdit* edtDataBloqueioIni;
    platform::DateEdit* edtDataBloqueioFim;

    // Labels tab: second panel
    QWidget* pnlFiltros;
    platform::LinkLabel* lblDataProducao;
    QCheckBox* ckbDataProducao;
    platform::DateEdit* edtDataProducaoIni;
    platform::DateEdit* edtDataProducaoFim;
    platform::LinkLabel* lblDataAbate;
    QCheckBox* ckbDataAbate;
    platform::DateEdit* edtDataAbateIni;
    platform::DateEdit* edtDataAbateFim;
    QCheckBox* ckbEtiqueta;
    QLineEdit* edtEtiqueta;
    platform::LinkLabel* lblMostrarMenosMais;
    platform::LinkLabel* lblMostrarRastreioOrigem;

    // Labels tab: more filters
    QWidget* pnlFiltros2;
    platform::NumericEdit* edtCamara;
    QToolButton* btnCamara;
    QLabel* txtCamara;
    platform::NumericEdit* edtEndereco;
    QToolButton* btnEndereco;
    QLabel* txtEndereco;
    platform::NumericEdit* edtPallet;
    QToolButton* btnPallet;
    QLabel* txtPallet;
    platform::NumericEdit* edtOrdemVenda;
    QToolButton* btnOrdemVenda;
    QLabel* txtOrdemVenda;
    platform::NumericEdit* edtRecepcao;
    QToolButton* btnRecepcao;
    QLabel* txtRecepcao;
    platform::NumericEdit* edtBO;
    QToolButton* btnBO;
    QLabel* txtBO;
    platform::NumericEdit* edtDestino;
    QToolButton* btnDestino;
    QLabel* txtDestino;
    QLineEdit* edtRastreabilidade;
    QLineEdit* edtSIF;

    // Labels tab: origin-trace filters
    QWidget* pnlFiltrosRastreioOrigem;
    platform::NumericEdit* edtOrdemRecebimento;
    QToolButton* btnOrdemRecebimento;
    QLabel* txtOrdemRecebimento;
    platform::NumericEdit* edtRastreioOrigem;
    QToolButton* btnRastreioOrigem;
    QLabel* txtRastreioOrigem;
    QLineEdit* edtDocumento;
    QToolButton* btnDocumento;
    QLabel* txtDocumento;
    platform::NumericEdit* edtSIFOrigem;
    QToolButton* btnSIFOrigem;
    QLabel* txtSIFOrigem;
    QLineEdit* edtLoteOrigem;
    QToolButton* btnLoteOrigem;
    QLabel* txtLoteOrigem;

    // Labels tab: grid and selection bar
    platform::ResultGrid* cxGridLoteEntrada;
    QToolButton* Spb_DetalhesBloqueio;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;
    QToolButton* Spb_ExportaExcel;
    QLabel* Lbl_QtdeSelecionado;
    QLabel* Lbl_PesoSelecionado;
    platform::Query* Q_LoteEntrada;
    platform::Query* Q_Linha;

    // Documents tab
    QWidget* Pnl_DadosDocumento;
    platform::LinkLabel* Label4;
    QCheckBox* CkB_DataBloqueio;
    platform::DateEdit* Edt_DataBloqueioInicio;
    platform::DateEdit* Edt_DataBloqueioFinal;
    platform::NumericEdit* edtSetorResponsavel;
    QToolButton* btnSetorResponsavel;
    QLabel* Lbl_SetorResponsavel;
    platform::NumericEdit* edtMotivoBloqueio;
    QToolButton* btnMotivoBloqueio;
    QLabel* Lbl_MotivoBloqueio;
    platform::LinkLabel* Label13;
    QCheckBox* CkB_Documentos;
    QComboBox* ComboOperador;
    QLineEdit* Edt_Documento;
    platform::ResultGrid* Grid_DocumentosBloqueados;
    QToolButton* Spb_DetalhesDocumentosBloqueio;
    // The hold report of the current row.
    QToolButton* Spb_RelatorioDocumentoBloqueio;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton4;
    QLabel* Lbl_QtdeDocumentoSelecionado;
    QLabel* Lbl_PesoDocumentoSelecionado;
    platform::Query* Qr_Bloqueio_Lote_Entrada;

    // Returns tab
    platform::RadioGroup* RdG_SituacaoDevolucao;
    platform::LinkLabel* Label10;
    QCheckBox* CkB_Periodo;
    platform::DateEdit* Edt_PeriodoInicio;
    platform::DateEdit* Edt_PeriodoFinal;
    platform::NumericEdit* Edt_Pedido;
    QToolButton* SpB_PedidoDevolucao;
    QLabel* Lbl_DescricaoPedido;
    platform::NumericEdit* Edt_BO;
    QToolButton* SpB_BODevolucao;
    QLabel* Lbl_DescricaoBO;
    platform::LinkLabel* Label16;
    QCheckBox* CkB_DocumentoDevolucao;
    QComboBox* ComboOperadorDevolucao;
    QLineEdit* Edt_DocumentoDevolucao;
    platform::ResultGrid* Grid_Devolucao;
    QToolButton* Spb_DetalhesDevolucaoBloqueio;
    QToolButton* SpeedButton7;
    QToolButton* SpeedButton8;
    QToolButton* SpeedButton9;
    QToolButton* SpeedButton10;
    QLabel* Lbl_QtdeDevolucaoSelecionado;
    QLabel* Lbl_PesoDevolucaoSelecionado;
    platform::Query* Qr_Bloqueio_Devolucao;

    // Open-holds panel: the company's open holds by kind, sector and motive, with their age bands
    QWidget* TbS_Painel;
    QLabel* Lbl_ResumoPainel;
    QLabel* Lbl_PosicaoPainel;
    platform::ResultGrid* Grid_Painel;
    QChartView* Chv_Painel;
    QToolButton* Spb_DocumentosPainel;
    QToolButton* Spb_ExportaPainel;
    platform::Query* Qr_Painel;

    QMenu* PopupMenuGrid;
    QAction* AtivarFiltrosDinamicos;

    // Screen fields
    // The company of the company field: the one code every search and write of the screen takes.
    CodigoEmpresa Empresa() const;
    // Ends the handler with the warning "Usuário sem permissão para a empresa N." when the company is one
    // the user may not work with (a code of no company selects nothing and passes).
    void VerificaPermissaoEmpresa(CodigoEmpresa empresa);
    // The same for the company of the current row of `consulta`: a label's on the labels grid, a block
    // record's on the documents and returns grids; nothing without a current row.
    void VerificaEmpresaLinhaAtual(const platform::Query& consulta);
    CodigoEmpresa empresaCorrente = 0;
    bool vExecutandoOnExit = false;
    int V_AtivaBloqueioDevolucao = 0;

    // Search and screen life
    void FormCreate() override;
    void FormShow() override;
    void B_LocalizarClick();
    void RefazPesquisaEtiquetas();
    // After a block or release of the labels `chaves` on the labels tab: their rows read again in place of
    // the old ones, or the whole search again when that would not give the same grid.
    void AtualizaEtiquetasGravadas(const QList<qint64>& chaves);
    int LeAtivaBloqueioDevolucao(CodigoEmpresa empresa);
    void PgC_ControleQualidadeChange();
    void RdG_SituacaoClick();
    void RdG_SituacaoEtiquetasClick();
    void Q_LoteEntradaAfterOpen();
    void Q_LoteEntradaAfterScroll();
    void Q_LoteEntradaAfterClose();
    void Q_LinhaAfterScroll();
    void B_LimparFiltroClick();
    void LimpaFiltros();
    // A search's statement reads on a thread of its own; the screen keeps working meanwhile. The
    // property "pesquisando" of the screen is true from its start until its rows (or its failure) are shown.
    bool PesquisaEmAndamento() const;
    // Interrupts the running search: the grids stay exactly as they were before it.
    void B_CancelarPesquisaClick();

    // Filter panel
    void ckbxListarSomenteProdSemLinhaClick();
    void ckbDataClick(QCheckBox* sender);
    void lblDataClick(QWidget* sender);
    void ckbEtiquetaClick();
    void edtEtiquetaExit();
    void lblMostrarMenosMaisClick();
    void lblMostrarRastreioOrigemClick();
    void PintaDatas();

    // Code fields: each runs through the screen's code-field controller from its descriptor. edtExit runs
    // a field's exit rule (its own, or the common one); a refused code ends it with the silent abort.
    void edtExit(QWidget* sender);
    // The fields' own exit rules.
    void edtEmpresaExit();
    // Any change of the company's value, typed, chosen, filled in by a label or cleared by a refusal:
    // what the grids show and tick belongs to the company they were searched for, so all three are
    // closed (a search reading meanwhile is cancelled and what it brings is not shown).
    void edtEmpresaChange();
    void edtAlmoxarifadoExit();
    void edtLinhaProdExit();
    void edtOrdemProducaoExit();
    void edtRastreioOrigemExit();
    void edtSIFOrigemExit();
    void edtDocumentoExit();
    void edtLoteOrigemExit();
    void edtSetorResponsavelExit();
    void edtMotivoBloqueioExit();

    // Selection, totals, export
    void TotalizaSelecao(Grade grade);
    void MarcaEtiquetasConsulta(int valor);
    void MarcaEtiquetasGrade(int valor);
    void InverteEtiquetasConsulta();
    void InverteEtiquetasGrade();
    void MarcaDocumentos(Marcacao modo);
    void MarcaDevolucoes(Marcacao modo);
    int ContaSelecionados();
    void ValidaSelecaoEtiquetas(const QString& operacao);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void Spb_ExportaExcelClick();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void AtivarFiltrosDinamicosClick();

    // Commands of later screens
    void B_ConsultaEtiquetaClick();

    // The block detail dialogs of the current row of each tab.
    void Spb_DetalhesBloqueioClick();
    void Spb_DetalhesDocumentosBloqueioClick();
    void Spb_RelatorioDocumentoBloqueioClick();
    void Spb_DetalhesDevolucaoBloqueioClick();

    // Blocking and unblocking
    void B_BloquearClick();
    void B_DesbloquearClick();
    // The keys the write gets: the ticked labels (false at the first one whose status cannot be blocked,
    // the query then on its row) or the ticked block records.
    bool ChavesSelecionadas(OperacaoBloqueio op, QList<qint64>& chaves);
    // Ends a block or release command with the warning "Atenção! Informe o campo Empresa!" when the
    // company field holds no company: no write is made without one.
    void VerificaEmpresaInformada();
    // Says in the status area what the write did, with the counts the command returned; `documento` is
    // the block document, or empty when the release touched several.
    void MostraGravacao(OperacaoBloqueio op, const ResultadoBloqueio& r, const QString& documento);

    // Documents and returns tabs
    void MontaConsultasDocumentos();
    void Qr_Bloqueio_Lote_EntradaBeforeOpen();
    void Qr_Bloqueio_Lote_EntradaAfterOpen();
    void Qr_Bloqueio_Lote_EntradaAfterClose();
    void CkB_DataBloqueioClick();
    void CkB_DocumentosClick();
    void Edt_DocumentoExit();
    void Qr_Bloqueio_DevolucaoBeforeOpen();
    void Qr_Bloqueio_DevolucaoAfterOpen();
    void Qr_Bloqueio_DevolucaoAfterScroll();
    void Qr_Bloqueio_DevolucaoAfterClose();
    void RdG_SituacaoDevolucaoClick();
    void CkB_PeriodoClick();
    void CkB_DocumentoDevolucaoClick();
    void Edt_DocumentoDevolucaoExit();
    void Edt_PedidoExit();
    void Edt_BOExit();

    // Open-holds panel. It reads when its tab is shown, on "Localizar" while it is the current tab, and
    // again after a write; a company change closes it as it closes the other grids.
    void MontaPainel();
    void AtualizaPainel();
    void Qr_PainelAfterOpen();
    void Qr_PainelAfterClose();
    // The documents of the current group: "Documentos Bloqueados" filtered to its sector and motive, or
    // "Devoluções" for a group of return holds, searched at once.
    void Spb_DocumentosPainelClick();
    void Spb_ExportaPainelClick();

private:
    void MontaBarraFerramentas();
    void CriaConsultas();
    void MontaConsultaEtiquetas();
    void MontaGrades();
    void LigaEventos();
    // The descriptors of every code field of the three tabs.
    void RegistraCamposCodigo();
    void MostraTotais(QLabel* qtde, QLabel* peso, double quantidade, double pesoTotal);
    void TotalizaComChave(platform::ResultGrid* grade, const QString& chave, const QString& qtde,
                          const QString& peso, QLabel* lblQtde, QLabel* lblPeso);
    platform::ResultGrid* GradeAtiva() const;
    void IniciaPesquisa(platform::Query* alvo, platform::Query::Statement comando);
    void TerminaPesquisa();
    void MostraAndamentoPesquisa();

    std::unique_ptr<Ui::TF_BloqueioProducao> ui; // the layout, from U_BloqueioProducao.ui
    ControleCampoCodigo* m_campos = nullptr;
    // Searches started from inside the running one (the label field's exit rule): only the outermost
    // reads in the background.
    int m_nivelPesquisa = 0;
    // The filter of the labels search on its way, and of the rows the labels grid shows.
    std::shared_ptr<const FiltroEtiquetas> m_filtroPendente, m_filtroEtiquetas;
    // A search started by the label field's exit rule fails without a message, as it did when it ran here.
    bool m_pesquisaSilenciosa = false;
    // The company changed while the grids' rows were held for a search: the held rows are another
    // company's and go when the search ends without replacing them.
    bool m_gradesVencidas = false;
    // The company changed while a search read: what it brings is not shown.
    bool m_descartaPesquisa = false;
    // The panel was asked to read while another search read: it reads when that one ends.
    bool m_painelPendente = false;
    // The company the grids were last told of (none: a text that is no number).
    std::optional<double> m_empresaGrades;
    QTimer m_relogioPesquisa;
    // The busy cursor over the application while a search reads in the background.
    std::optional<platform::WaitCursor> m_ampulhetaPesquisa;
    // Last of the members: destroyed first, it stops a running statement before the queries go.
    std::unique_ptr<platform::BackgroundOpen> m_pesquisa;
};

extern TF_BloqueioProducao* F_BloqueioProducao;
