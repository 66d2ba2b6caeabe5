#pragma once

#include <forms/quality/U_BloqueioProducaoDetalheDocumento.h>

// "Detalhes Bloqueio" of a return block: the document dialog with the analysis situation and result, the
// return's documents, and the labels still blocked, of which the operator releases those he marks. A
// return can be released in several steps; each step that releases something is recorded on the record.
class TF_BloqueioProducaoDetalheDevolucao : public TF_BloqueioProducaoDetalheDocumento
{
    Q_OBJECT
public:
    explicit TF_BloqueioProducaoDetalheDevolucao(QWidget* owner = nullptr);

    QGroupBox* GrpSituacao;
    QLabel* Lbl_Resultado;
    QLabel* Lbl_SituacaoDescricao;
    QGroupBox* GrpDevolucao;
    QLabel* Lbl_BoletimOcorrencia;
    QLabel* Lbl_Pedido;
    QLabel* Lbl_NotaDevolucao;
    QLabel* Lbl_Especie;
    QLabel* Lbl_Serie;
    QToolButton* SpeedButton7;
    QToolButton* SpeedButton8;
    QToolButton* SpeedButton9;
    QToolButton* SpeedButton10;
    QLabel* Lbl_QtdeDevolucaoSelecionado;
    QLabel* Lbl_PesoDevolucaoSelecionado;

    // The labels marked for the release (filled by CarregaEtiquetasSelecionadas).
    QList<qint64> V_Etiquetas;

    // Reads the return record into the groups, as the document dialog does, with its situation.
    void Abre(qint64 idBloqueio) override;
    void B_DesbloqueioClick() override;
    // The marked labels the grid shows, in its order, into V_Etiquetas; returns how many.
    int CarregaEtiquetasSelecionadas();
    void MarcaEtiquetas(Marcacao modo);
    void TotalizaEtiquetasSelecionadas();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
};
