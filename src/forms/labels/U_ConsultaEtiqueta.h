#pragma once

#include <forms/common/C_Form5.h>
#include <forms/labels/PainelHistorico.h>
#include <platform/db/Query.h>
#include <platform/widgets/LinkLabel.h>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace Ui {
class ConsultaEtiqueta;
}

// "Consulta Etiqueta": one label by its number, with its facts, its status and its history, and the way
// to its traceability and its addressing history.
class TF_ConsultaEtiqueta : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ConsultaEtiqueta(QWidget* owner = nullptr);
    ~TF_ConsultaEtiqueta() override;

    QString DadosEntrada;
    QString numero_caixa;
    bool modoConsulta = false;

    QToolButton* btnLocalizar;
    QToolButton* B_DetalhesEtiqueta;
    QGroupBox* grbDetalhesProduto;
    QCheckBox* cbCodBarManual;
    QLineEdit* edtCodBar;
    QGroupBox* cxGroupBox4;
    QLabel* txtDescricao;
    QLabel* txtNumeroLote;
    QLabel* txtQuantidade;
    QLabel* txtPesoBruto;
    QLabel* txtTaraTotal;
    QLabel* txtPesoLiquido;
    QLabel* txtAlmoxarifado;
    QLabel* txtCamara;
    platform::LinkLabel* lblEndereco;
    QLabel* txtIdTabelaPcp;
    QLabel* txtCodigoSif;
    QLabel* txtDataProducao;
    QLabel* txtDataEtiqueta;
    QLabel* txtDataValidade;
    QLabel* txtIdPallet;
    QLabel* txtSituacaoPallet;
    QLabel* txtSigla;
    QFrame* pnlStatus;
    QLabel* txtStatus;
    QGroupBox* cxGroupBox7;
    PainelHistorico* ctrlgrdOperacao;
    platform::Query* Q_LoteEntrada;
    platform::Query* Q_Operacoes;
    // The events of the history shown, newest first.
    QList<EventoEtiqueta> eventos;

    // Shows the label `numeroEtiqueta` modally, in query mode; a blank number shows nothing.
    void AbrirFormModoConsulta(const QString& numeroEtiqueta);

    void FormCreate() override;
    void FormShow() override;
    void edtCodBarExit();
    void ProcessaLeitura();
    void btnLocalizarClick();
    void B_DetalhesEtiquetaClick();
    void lblEnderecoClick();
    void Q_LoteEntradaAfterOpen();
    void Q_LoteEntradaAfterClose();
    // Loads the history of the label number and colours the status panel by its newest event.
    void CarregaHistorico(const QString& numero);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Looks the label number up as it is, without the barcode layout.
    void Localiza(const QString& numero);
    // The shop floor's alert with one message and an OK button.
    void Alerta(const QString& mensagem);
    void MostraFatos();
    void MostraStatus(int linha);

    std::unique_ptr<Ui::ConsultaEtiqueta> ui;
};
