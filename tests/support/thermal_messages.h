#pragma once
// The message of the cylinder's upper end face of 0.1 kg/m2 at 800 J/(kg K) (the start-up project otherwise)
// at a step of 1800 s: its sub-steps of 6 s would overshoot. The face stays below 437.347 K (a separate
// transcription of the node bounds), where a sub-step of n seconds takes n (0.01 + 4 sigma 437.347^3
// (0.005 + 0.85)) / 80 = n x 0.2029 of its distance to its neighbours: up to 4 s (900 s) it is taken; it
// needs 0.122 kg/m2, or 974 J/(kg K), or a step of at most 900 s. Both the face and the inside node lie
// above their initial temperatures: the face's bound follows its limit absorptivity and the inside node's
// heat.
#include <QChar>
#include <QLocale>
#include <QString>

inline QString cylinder_light_end_face_message()
{
    return QStringLiteral("Modèle thermique instable : noeud « Face supérieure », sous-pas de 6 s.") + QChar(13) +
           QStringLiteral("Ce noeud peut atteindre 438 K ; un sous-pas le ferait alors osciller. Avec une chaleur "
                          "spécifique de 800 J/(kg K), il lui faut une masse d'au moins 0") +
           QLocale().decimalPoint() + QStringLiteral("122 kg/m² (ou, avec une masse de 0") + QLocale().decimalPoint() +
           QStringLiteral("1 kg/m², une chaleur spécifique d'au moins 974 J/(kg K)), ou un pas de simulation d'au plus "
                          "900 s.") +
           QChar(13) +
           QStringLiteral("Paramètres en cause : Masse (kg/m²), Chaleur spécifique moyenne, Emissivité IR moyenne, "
                          "couplages Conductif et Radiatif du noeud, Pas de simulation, et ce qui borne sa "
                          "température : Absorptivité limite, Puissance demandée, Rendement BAT/CU, Nb Série, "
                          "Nb Parallèle, Isc, Voc, absorptivités limites des faces.");
}
